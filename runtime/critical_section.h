#pragma once
// Thin functions over the platform's recursive critical section, for code that enters and
// leaves by hand; prefer os::LockGuard, which also leaves on exceptions.
#include "platform/os_lock.h"

namespace orvo {

inline os::CriticalSection* initLock(os::CriticalSection* section) { return section; }
inline void enterLock(os::CriticalSection* section) { section->enter(); }
inline void leaveLock(os::CriticalSection* section) { section->leave(); }

}  // namespace orvo
