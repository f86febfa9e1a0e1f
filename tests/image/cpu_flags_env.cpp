// The image kernels pick their vector form from the CPU flags, which the program's CPU
// detection fills at start-up: do the same before the tests, so that every form this
// processor offers can be forced and tested.
#include <gtest/gtest.h>

#include "runtime/cpu_info.h"

namespace {

class CpuFlagsEnvironment : public ::testing::Environment {
public:
    void SetUp() override { orvo::detectCPU(); }
};

const auto* const registered = ::testing::AddGlobalTestEnvironment(new CpuFlagsEnvironment);

}  // namespace
