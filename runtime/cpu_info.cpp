#include "runtime/cpu_info.h"

namespace orvo {

CpuDescription& cpuInfo() {
    static CpuDescription description;
    return description;
}

}  // namespace orvo
