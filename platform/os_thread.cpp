/*
 * Starts joinable threads whose state lives in the caller's OsThread. The new thread reads and
 * writes that object directly, so it must stay in place until the thread is joined.
 */
#include "platform/os_thread.h"

#include <sched.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

namespace orvo::os {

namespace {
void* threadEntry(void* p) {
    auto* t = static_cast<OsThread*>(p);
    t->id = currentThreadId();
    t->body(t->arg);
    // Pairs with the acquire in threadAlive: a reader that sees false also sees what the body
    // wrote.
    t->running.store(false, std::memory_order_release);
    return nullptr;
}
}  // namespace

bool startThread(OsThread& t, void (*body)(void*), void* arg, size_t stackBytes) {
    pthread_attr_t attr;
    if (pthread_attr_init(&attr) != 0) return false;
    pthread_attr_setstacksize(&attr, stackBytes);
    t.body = body;
    t.arg = arg;
    // Set before creation, since a short body could clear the flag before pthread_create returns.
    t.running.store(true, std::memory_order_release);
    int rc = pthread_create(&t.handle, &attr, threadEntry, &t);
    pthread_attr_destroy(&attr);
    if (rc != 0) {
        t.running.store(false, std::memory_order_release);
        return false;
    }
    return true;
}

bool threadAlive(const OsThread& t) { return t.running.load(std::memory_order_acquire); }

void joinThread(OsThread& t) { pthread_join(t.handle, nullptr); }

uint32_t currentThreadId() {
    thread_local uint32_t id = static_cast<uint32_t>(syscall(SYS_gettid));
    return id;
}

void yieldThread() { sched_yield(); }

void sleepMs(int64_t ms) {
    if (ms <= 0) {
        sched_yield();
        return;
    }
    timespec ts{static_cast<time_t>(ms / 1000), static_cast<long>((ms % 1000) * 1000000)};
    // An interrupted sleep leaves the remaining time in ts, and the loop resumes with it.
    while (nanosleep(&ts, &ts) != 0) {
    }
}

}  // namespace orvo::os
