#include "runtime/priority.h"

#include "platform/os_priority.h"
#include "runtime/atomics.h"

namespace orvo {

namespace {
// Owned by the benchmark thread; atomic only so that other threads may read it.
std::atomic<int64_t> g_nesting{0};
os::PriorityClass g_savedClass = os::PriorityClass::Normal;
}  // namespace

void raisePriorityClass() {
    if (g_nesting.fetch_add(1) == 0) {
        g_savedClass = os::processPriorityClass();
        os::setProcessPriorityClass(os::PriorityClass::High);
    }
}

void restorePriorityClass() {
    if (g_nesting.load() <= 0) return;
    if (g_nesting.fetch_sub(1) == 1 && os::processPriorityClass() == os::PriorityClass::High)
        os::setProcessPriorityClass(g_savedClass);
}

int64_t priorityClassNesting() { return g_nesting.load(); }

void boostThreadPriority(PriorityBoost& guard, bool enable) {
    guard.changed = 0;
    if (!enable) return;
    guard.thread = currentThreadId();
    guard.savedPriority = os::threadPriority(guard.thread);
    if (guard.savedPriority <= os::kThreadPriorityAboveNormal &&
        os::setThreadPriority(guard.thread, guard.savedPriority + 1))
        guard.changed = 1;
}

void restoreThreadPriority(PriorityBoost& guard) {
    if (!guard.changed) return;
    os::setThreadPriority(guard.thread, guard.savedPriority);
    guard.changed = 0;
}

}  // namespace orvo
