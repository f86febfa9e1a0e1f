/*
 * Builds the process-wide processor description from topology, feature flags and a brand name.
 * detectCPU queries the system and passes the results through the pure topology and feature
 * functions to fillCpuDescription, which writes them into the object returned by cpuInfo.
 */
#include "runtime/cpu_info.h"

#include <algorithm>
#include <cstring>

#include "platform/os_affinity.h"
#include "platform/os_files.h"

namespace orvo {

CpuDescription& cpuInfo() {
    // Constructed on the first call; until detectCPU has run, readers see the defaults of one core
    // and no instruction-set flags.
    static CpuDescription description;
    return description;
}

namespace {
bool hasBrandText(const char* brand) {
    for (int i = 0; i < 48 && brand[i]; ++i)
        if (brand[i] != ' ') return true;
    return false;
}
}  // namespace

void fillCpuDescription(CpuDescription& d, const CpuTopology& t, const CpuFeatures& f,
                        const std::string& cpuInfoText) {
    d.physicalCoreCount = t.physicalCoreCount;
    d.logicalProcessorCount = t.logicalProcessorCount;
    d.groupCount = t.groupCount;
    std::memcpy(d.groupSizes, t.groupSizes, sizeof d.groupSizes);
    std::memcpy(d.groupMasks, t.groupMasks, sizeof d.groupMasks);
    std::memcpy(d.groupCpus, t.groupCpus, sizeof d.groupCpus);
    d.homeGroup = t.groupCount > 1 ? t.homeGroup : 0;
    d.hasGroupAffinity = t.groupCount > 1;
    // Both thread counts start from physical cores, so 8 cores with 16 logical processors give 8.
    d.workerThreadCount.store(t.physicalCoreCount);
    d.analysisThreadCount.store(t.physicalCoreCount);
    d.sse41 = f.sse41;
    d.avx = f.avx;
    d.avx2 = f.avx2;
    d.fma = f.fma;
    std::memcpy(d.brand, f.brand, sizeof d.brand);
    // A processor without brand leaves (or with blank ones): the system's model name stands in.
    if (!hasBrandText(d.brand)) {
        std::string name = modelNameFromCpuInfo(cpuInfoText);
        std::memcpy(d.brand, name.data(), std::min<size_t>(name.size(), 48));
    }
    d.brand[48] = 0;
}

void detectCPU() {
    std::vector<int> cpus = os::processAffinityCpus();
    std::vector<std::string> siblings;
    siblings.reserve(cpus.size());
    // siblings[i] must describe cpus[i], because buildCpuTopology pairs the two lists by index.
    for (int c : cpus) siblings.push_back(os::cpuCoreSiblingsText(c));
    CpuTopology topology = buildCpuTopology(cpus, siblings, os::currentCpu(), os::onlineCpuCount());
    CpuFeatures features = decodeCpuFeatures(readCpuidSnapshot());
    // The system text is read only if the brand is blank, the same test that makes
    // fillCpuDescription use it.
    fillCpuDescription(cpuInfo(), topology, features, hasBrandText(features.brand) ? std::string() : os::cpuInfoText());
}

}  // namespace orvo
