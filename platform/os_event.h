#pragma once
// Auto-reset event: set() releases exactly one wait (or the next one if none waits).
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace orvo::os {

class AutoResetEvent {
public:
    explicit AutoResetEvent(bool signalled = false) : signalled_(signalled) {}
    void set();
    void reset();
    // Waits up to timeoutMs milliseconds (negative: no limit). Returns true when the
    // event was signalled (and consumes the signal), false on time-out.
    bool wait(int64_t timeoutMs = -1);

private:
    std::mutex m_;
    std::condition_variable cv_;
    bool signalled_;
};

}  // namespace orvo::os
