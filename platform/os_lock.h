#pragma once
// Critical sections: recursive mutexes, held through RAII guards.
#include <mutex>

namespace orvo::os {

class CriticalSection {
public:
    void enter() { m_.lock(); }
    void leave() { m_.unlock(); }
    bool tryEnter() { return m_.try_lock(); }

    // BasicLockable, so std::lock_guard / std::unique_lock work too.
    void lock() { enter(); }
    void unlock() { leave(); }

private:
    std::recursive_mutex m_;
};

class LockGuard {
public:
    explicit LockGuard(CriticalSection& cs) : cs_(cs) { cs_.enter(); }
    ~LockGuard() { cs_.leave(); }
    LockGuard(const LockGuard&) = delete;
    LockGuard& operator=(const LockGuard&) = delete;

private:
    CriticalSection& cs_;
};

}  // namespace orvo::os
