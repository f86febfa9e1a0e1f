#pragma once
// Small text files of the system (sysfs, procfs) and the processor topology they describe.
#include <string>

namespace orvo::os {

// The whole content of a text file, or an empty string when it cannot be read.
std::string readTextFile(const char* path);

// The CPU list of the logical processors that share a core with the CPU ("0,8", "2-3"), from
// sysfs; empty when the system does not say.
std::string cpuCoreSiblingsText(int cpu);

// The processor description of the system (/proc/cpuinfo); empty when unavailable.
std::string cpuInfoText();

}  // namespace orvo::os
