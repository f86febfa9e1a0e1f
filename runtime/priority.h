#pragma once
// Process priority class and thread priority boosts.
//
// Priorities are a logical model with best-effort system changes (platform/os_priority.h):
// a refusal for want of privileges is silent.
#include <cstdint>

namespace orvo {

// Nested raising of the process priority class: the first raise saves the class and sets
// the high class; the matching last restore sets the saved class again (when the class is
// still high). A restore without a raise changes nothing. Called from one thread at a time
// (the benchmark thread).
void raisePriorityClass();
void restorePriorityClass();
int64_t priorityClassNesting();

// A caller-owned guard of boostThreadPriority.
struct PriorityBoost {
    uint32_t thread = 0;
    int32_t savedPriority = 0;
    uint8_t changed = 0;
};

// With enable: raises the calling thread's priority by one step when it is at most above
// normal, and remembers to undo it. Without enable: nothing.
void boostThreadPriority(PriorityBoost& guard, bool enable);
void restoreThreadPriority(PriorityBoost& guard);

}  // namespace orvo
