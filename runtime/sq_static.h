#pragma once
// Lazily created process-wide objects.
//
// A global object lives behind a statically initialised holder, SQStatic<T>, and is built on
// its first use under the manager's lock. SQStaticManager remembers every object created and
// destroys them all at process exit, from the highest order key to the lowest, so that objects
// others depend on at exit (the allocator's lock, the thread pool) go last.
//
// Usage:
//     constinit SQStatic<StaticLock> g_pinLock{5, 0x30CB9A13};
//     os::LockGuard guard(*g_pinLock);          // created on first use
//
// Holders are constant-initialised (key and id set before any code runs); a holder whose key
// is still 0 has not been initialised and using it is a fatal error. Holders that get their
// key at run time use the default constructor and initHolder().
#include <atomic>
#include <cstdint>

#include "platform/os_lock.h"

namespace orvo {

class SQStaticManager;

class BaseSQStatic {
public:
    enum State : int32_t { kNotCreated = 0, kCreated = 1, kDestroyed = 2 };

    constexpr BaseSQStatic() = default;
    constexpr BaseSQStatic(int32_t key, uint64_t id) : key_(key), id_(id) {}
    BaseSQStatic(const BaseSQStatic&) = delete;
    BaseSQStatic& operator=(const BaseSQStatic&) = delete;

    // Builds the object and stores it in the holder; runs under the manager's lock.
    virtual void* create() = 0;
    // Deletes the object (the instance pointer keeps its value; the state says destroyed).
    virtual void destroy() = 0;

    int32_t state() const { return state_.load(std::memory_order_acquire); }
    int32_t key() const { return key_; }
    uint64_t id() const { return id_; }

    // For holders initialised at run time (before first use).
    void initHolder(int32_t key, uint64_t id) {
        key_ = key;
        id_ = id;
    }

protected:
    ~BaseSQStatic() = default;  // holders are static objects, never deleted through a base

private:
    friend class SQStaticManager;
    std::atomic<int32_t> state_{kNotCreated};
    int32_t key_ = 0;
    uint64_t id_ = 0;
};

// The registry of created global objects. The program uses one process-wide manager
// (staticManager()); tests may make their own.
class SQStaticManager {
public:
    static constexpr int64_t kMaxEntries = 64;

    SQStaticManager() = default;  // not usable until initialize()
    SQStaticManager(const SQStaticManager&) = delete;
    SQStaticManager& operator=(const SQStaticManager&) = delete;

    // Creates and registers the holder's object unless it exists. Every failure is fatal:
    // manager not initialised, holder not initialised (key 0), more than 64 objects, or a
    // holder already destroyed. An exception from create() leaves the lock free and the
    // holder not created.
    void ensureCreated(BaseSQStatic& holder);

    // Destroys every registered object, from the highest key to the lowest. A holder found
    // destroyed already is reported and skipped.
    void destroyAll();

    // Makes the manager usable (the process-wide one does this during static initialisation
    // and also registers destroyAllStatics() as an exit handler).
    void initialize() { initialized_.store(1, std::memory_order_release); }
    bool initialized() const { return initialized_.load(std::memory_order_acquire) != 0; }
    int64_t numStatics();
    // Guards creation, registration and destruction (recursive: a create() may use other
    // global objects).
    os::CriticalSection& lock() { return lock_; }

private:
    std::atomic<uint8_t> initialized_{0};
    os::CriticalSection lock_;
    BaseSQStatic* entries_[kMaxEntries] = {};
    int64_t numStaticsF_ = 0;  // guarded by lock_
};

// The process-wide manager. It is set up during static initialisation (and at the latest on
// first use), registers destroyAllStatics() as an exit handler and is never destroyed itself.
SQStaticManager& staticManager();

// The process-wide forms.
void ensureCreated(BaseSQStatic& holder);
void destroyAllStatics();

template <class T>
class SQStatic final : public BaseSQStatic {
public:
    constexpr SQStatic() = default;
    constexpr SQStatic(int32_t key, uint64_t id) : BaseSQStatic(key, id) {}

    // The object, created on first use. The state is published after the instance pointer
    // (release) and read with acquire, so a thread that sees "created" sees the object.
    T* get() {
        if (state() != kCreated) ensureCreated(*this);
        return instance_;
    }
    T& operator*() { return *get(); }
    T* operator->() { return get(); }

    // The stored pointer without creating anything (null until created).
    T* instance() const { return instance_; }

    void* create() override {
        instance_ = new T();
        return instance_;
    }
    void destroy() override { delete instance_; }

private:
    T* instance_ = nullptr;
};

// A process-wide lock made through SQStatic<StaticLock>: its whole content is one critical
// section, so it can be held with os::LockGuard or std::lock_guard.
struct StaticLock : os::CriticalSection {};

}  // namespace orvo
