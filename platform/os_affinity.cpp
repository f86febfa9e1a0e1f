/*
 * Converts between lists of CPU numbers and kernel CPU masks, to read the current affinity and to
 * pin a thread. Each mask is allocated for 8192 CPUs and freed before the return; a failed
 * allocation gives an empty list or false.
 */
#include "platform/os_affinity.h"

#include <pthread.h>
#include <sched.h>
#include <unistd.h>

namespace orvo::os {

namespace {
constexpr int kMaxCpus = 8192;
}

std::vector<int> processAffinityCpus() {
    std::vector<int> cpus;
    cpu_set_t* set = CPU_ALLOC(kMaxCpus);
    if (!set) return cpus;
    size_t bytes = CPU_ALLOC_SIZE(kMaxCpus);
    CPU_ZERO_S(bytes, set);
    if (sched_getaffinity(0, bytes, set) == 0) {
        for (int c = 0; c < kMaxCpus; ++c)
            if (CPU_ISSET_S(c, bytes, set)) cpus.push_back(c);
    }
    CPU_FREE(set);
    return cpus;
}

bool setThreadAffinity(const OsThread& thread, const int32_t* cpus, size_t count) {
    if (count == 0) return false;
    cpu_set_t* set = CPU_ALLOC(kMaxCpus);
    if (!set) return false;
    size_t bytes = CPU_ALLOC_SIZE(kMaxCpus);
    CPU_ZERO_S(bytes, set);
    // Numbers outside 0 to 8191 are skipped; if none remain, the mask is empty and the system
    // refuses it.
    for (size_t i = 0; i < count; ++i)
        if (cpus[i] >= 0 && cpus[i] < kMaxCpus) CPU_SET_S(cpus[i], bytes, set);
    bool ok = pthread_setaffinity_np(thread.handle, bytes, set) == 0;
    CPU_FREE(set);
    return ok;
}

int64_t onlineCpuCount() {
    long n = sysconf(_SC_NPROCESSORS_ONLN);
    return n > 0 ? n : 1;
}

int currentCpu() { return sched_getcpu(); }

}  // namespace orvo::os
