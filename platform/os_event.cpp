/*
 * Keeps one flag under a mutex, so several set() calls before a wait release just one wait.
 */
#include "platform/os_event.h"

#include <chrono>

namespace orvo::os {

void AutoResetEvent::set() {
    {
        std::lock_guard<std::mutex> g(m_);
        signalled_ = true;
    }
    cv_.notify_one();
}

void AutoResetEvent::reset() {
    std::lock_guard<std::mutex> g(m_);
    signalled_ = false;
}

bool AutoResetEvent::wait(int64_t timeoutMs) {
    std::unique_lock<std::mutex> g(m_);
    if (timeoutMs < 0) {
        // The predicate absorbs spurious wake-ups and returns at once if the flag is already set.
        cv_.wait(g, [this] { return signalled_; });
    } else if (!cv_.wait_for(g, std::chrono::milliseconds(timeoutMs), [this] { return signalled_; })) {
        return false;
    }
    signalled_ = false;
    return true;
}

}  // namespace orvo::os
