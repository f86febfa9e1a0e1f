#include "runtime/sq_static.h"

#include <algorithm>
#include <cstdlib>
#include <new>

#include "runtime/fatal_error.h"

namespace orvo {

namespace {

[[noreturn]] void staticFailure(const char* message, uint64_t id1, uint64_t id2) {
    fatalErrorExit("Assertion failed", message, nullptr, 0, id1, id2);
}

void destroyProcessStatics() { staticManager().destroyAll(); }

// The process-wide manager lives in storage of its own and is never destroyed: exit-time
// destruction would otherwise run before destroyAllStatics().
SQStaticManager* createProcessManager() {
    alignas(SQStaticManager) static unsigned char storage[sizeof(SQStaticManager)];
    auto* m = new (storage) SQStaticManager();
    m->initialize();
    std::atexit(destroyProcessStatics);
    return m;
}

// Set up during static initialisation, so destroyAllStatics() is registered before the exit
// handlers of (nearly) every other global and runs after them.
[[maybe_unused]] SQStaticManager& g_setUpAtStart = staticManager();

}  // namespace

SQStaticManager& staticManager() {
    static SQStaticManager* const manager = createProcessManager();
    return *manager;
}

void SQStaticManager::ensureCreated(BaseSQStatic& holder) {
    if (!initialized()) staticFailure("SQStaticManager not initialized", 0x8470E193, holder.id());
    os::LockGuard guard(lock_);
    switch (holder.state_.load(std::memory_order_acquire)) {
        case BaseSQStatic::kNotCreated:
            if (holder.key() == 0) staticFailure("SQStatic not initialized", 0x31A46B14, holder.id());
            holder.create();  // may throw: the guard frees the lock and the state stays 0
            if (numStaticsF_ >= kMaxEntries) staticFailure("numStaticsF out of range", 0x5501F2A1, holder.id());
            entries_[numStaticsF_++] = &holder;
            holder.state_.store(BaseSQStatic::kCreated, std::memory_order_release);
            break;
        case BaseSQStatic::kDestroyed:
            staticFailure("Global object already destroyed", 0x59E19A10, holder.id());
        default:
            break;  // created meanwhile by another thread
    }
}

void SQStaticManager::destroyAll() {
    {
        os::LockGuard guard(lock_);
        std::sort(entries_, entries_ + numStaticsF_,
                  [](const BaseSQStatic* a, const BaseSQStatic* b) { return a->key() < b->key(); });
    }
    for (;;) {
        os::LockGuard guard(lock_);
        if (numStaticsF_ <= 0) break;
        BaseSQStatic* holder = entries_[numStaticsF_ - 1];
        int32_t state = holder->state_.load(std::memory_order_acquire);
        if (state == BaseSQStatic::kDestroyed) {
            fatalError("Assertion failed", "Global object already destroyed", nullptr, 0, 0x51A49EC1,
                       holder->id());
        } else if (state == BaseSQStatic::kCreated) {
            holder->destroy();
            holder->state_.store(BaseSQStatic::kDestroyed, std::memory_order_release);
        }
        --numStaticsF_;
    }
}

int64_t SQStaticManager::numStatics() {
    os::LockGuard guard(lock_);
    return numStaticsF_;
}

void ensureCreated(BaseSQStatic& holder) { staticManager().ensureCreated(holder); }

void destroyAllStatics() { staticManager().destroyAll(); }

}  // namespace orvo
