/*
 * Wraps two processor instructions that report features and enabled register state.
 */
#include "platform/os_cpuid.h"

#include <cpuid.h>

namespace orvo::os {

CpuidRegisters cpuid(uint32_t leaf, uint32_t subLeaf) {
    CpuidRegisters r;
    __cpuid_count(leaf, subLeaf, r.eax, r.ebx, r.ecx, r.edx);
    return r;
}

uint64_t readXcr0() {
    uint32_t lo = 0, hi = 0;
    // ECX = 0 selects XCR0; the value comes back split over EDX:EAX.
    __asm__ volatile("xgetbv" : "=a"(lo), "=d"(hi) : "c"(0));
    return (static_cast<uint64_t>(hi) << 32) | lo;
}

}  // namespace orvo::os
