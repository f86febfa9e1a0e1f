/*
 * Keeps priorities in one mutex-guarded model and passes them to the system as nice values.
 * Setters store the logical value first, then applyNice combines it with the process class and the
 * nice value found when the model was first used. Getters read only the model, so they do not show
 * whether the system agreed.
 */
#include "platform/os_priority.h"

#include <dirent.h>
#include <sys/resource.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <unordered_map>

#include "platform/os_thread.h"

namespace orvo::os {

namespace {

struct PriorityModel {
    std::mutex m;
    std::unordered_map<uint32_t, int> threads;  // logical priority of threads set so far
    PriorityClass cls = PriorityClass::Normal;
    int startNice = 0;
    PriorityModel() {
        // -1 is also a valid nice value, so errno, cleared first, tells a failure from a result.
        errno = 0;
        int n = getpriority(PRIO_PROCESS, 0);
        startNice = (n == -1 && errno != 0) ? 0 : n;
    }
};

PriorityModel& model() {
    static PriorityModel* m = new PriorityModel();  // used by pooled threads up to exit
    return *m;
}

int classOffset(PriorityClass c) {
    switch (c) {
        case PriorityClass::Idle: return 10;
        case PriorityClass::BelowNormal: return 3;
        case PriorityClass::Normal: return 0;
        case PriorityClass::AboveNormal: return -3;
        case PriorityClass::High: return -6;
        case PriorityClass::Realtime: return -10;
    }
    return 0;
}

int priorityOf(PriorityModel& m, uint32_t tid) {
    auto it = m.threads.find(tid);
    return it == m.threads.end() ? kThreadPriorityNormal : it->second;
}

// Best-effort: a refusal (no privileges to raise) leaves the thread as it is.
void applyNice(PriorityModel& m, uint32_t tid) {
    // Levels beyond 3 either way act as 3: from start value 0, class High and priority 15 give 0 -
    // 6 - 3 = -9.
    int p = std::clamp(priorityOf(m, tid), -3, 3);
    int nice = std::clamp(m.startNice + classOffset(m.cls) - p, -20, 19);
    setpriority(PRIO_PROCESS, static_cast<id_t>(tid), nice);
}

}  // namespace

int threadPriority(uint32_t threadId) {
    PriorityModel& m = model();
    std::lock_guard<std::mutex> g(m.m);
    return priorityOf(m, threadId);
}

bool setThreadPriority(uint32_t threadId, int priority) {
    PriorityModel& m = model();
    std::lock_guard<std::mutex> g(m.m);
    m.threads[threadId] = priority;
    applyNice(m, threadId);
    return true;
}

PriorityClass processPriorityClass() {
    PriorityModel& m = model();
    std::lock_guard<std::mutex> g(m.m);
    return m.cls;
}

bool setProcessPriorityClass(PriorityClass cls) {
    PriorityModel& m = model();
    std::lock_guard<std::mutex> g(m.m);
    m.cls = cls;
    // On Linux a nice value belongs to a single thread, so the new class is applied to each task
    // id in turn; without the listing only the calling thread changes.
    if (DIR* dir = opendir("/proc/self/task")) {
        while (dirent* e = readdir(dir)) {
            char* end = nullptr;
            unsigned long tid = std::strtoul(e->d_name, &end, 10);
            // Skips "." and "..", which are not numbers.
            if (end != e->d_name && *end == 0) applyNice(m, static_cast<uint32_t>(tid));
        }
        closedir(dir);
    } else {
        applyNice(m, currentThreadId());
    }
    return true;
}

}  // namespace orvo::os
