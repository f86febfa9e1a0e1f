#pragma once
// Operating-system threads, thread identity and short waits.
#include <pthread.h>

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace orvo::os {

constexpr size_t kDefaultThreadStack = 0x200000;  // 2 MB, as every pooled thread gets

struct OsThread {
    pthread_t handle{};
    uint32_t id = 0;                   // currentThreadId() of the thread, once it runs
    std::atomic<bool> running{false};  // true from creation until the body returns
    void (*body)(void*) = nullptr;
    void* arg = nullptr;
};

// Creates a joinable thread that runs body(arg). Returns false when the system refuses.
bool startThread(OsThread& t, void (*body)(void*), void* arg, size_t stackBytes = kDefaultThreadStack);
// Whether the thread's body is still running (its "exit code is STILL_ACTIVE").
bool threadAlive(const OsThread& t);
void joinThread(OsThread& t);

// Non-zero 32-bit identifier of the calling thread (its kernel thread id).
uint32_t currentThreadId();
void yieldThread();
void sleepMs(int64_t ms);

}  // namespace orvo::os
