/*
 * Reads system text files whole and picks the sysfs or procfs path for each processor query.
 */
#include "platform/os_files.h"

#include <cstdio>

namespace orvo::os {

std::string readTextFile(const char* path) {
    std::string text;
    FILE* f = std::fopen(path, "rb");
    if (!f) return text;
    // Reads in chunks until nothing comes, because procfs and sysfs files do not report their real
    // length up front.
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
    std::fclose(f);
    return text;
}

std::string cpuCoreSiblingsText(int cpu) {
    char path[128];
    std::snprintf(path, sizeof path, "/sys/devices/system/cpu/cpu%d/topology/core_cpus_list", cpu);
    std::string text = readTextFile(path);
    // Kernels without the first file name may still offer the same list under the second.
    if (text.empty()) {
        std::snprintf(path, sizeof path, "/sys/devices/system/cpu/cpu%d/topology/thread_siblings_list", cpu);
        text = readTextFile(path);
    }
    return text;
}

std::string cpuInfoText() { return readTextFile("/proc/cpuinfo"); }

}  // namespace orvo::os
