// The image kernels pick their vector form from the CPU flags. Until the program's own
// detection has filled them, take them from the compiler's view of this processor, so that
// every form can be forced and tested here.
#include <gtest/gtest.h>

#include "runtime/cpu_info.h"

namespace {

class CpuFlagsEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        orvo::CpuDescription& cpu = orvo::cpuInfo();
        if (cpu.sse41 || cpu.avx || cpu.avx2 || cpu.fma) return;
        __builtin_cpu_init();
        cpu.sse41 = __builtin_cpu_supports("sse4.1") ? 1 : 0;
        cpu.avx = __builtin_cpu_supports("avx") ? 1 : 0;
        cpu.avx2 = __builtin_cpu_supports("avx2") ? 1 : 0;
        cpu.fma = __builtin_cpu_supports("fma") ? 1 : 0;
    }
};

const auto* const registered = ::testing::AddGlobalTestEnvironment(new CpuFlagsEnvironment);

}  // namespace
