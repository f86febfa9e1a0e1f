#pragma once
// The processor identification instruction and the extended control register 0.
#include <cstdint>

namespace orvo::os {

struct CpuidRegisters {
    uint32_t eax = 0, ebx = 0, ecx = 0, edx = 0;
};

// CPUID of the leaf and sub-leaf. The caller checks the highest leaf first (leaf 0 and
// 0x80000000 give it), since leaves above it return unrelated data.
CpuidRegisters cpuid(uint32_t leaf, uint32_t subLeaf = 0);

// XCR0 through XGETBV. Only valid when CPUID leaf 1 ECX bit 27 (OSXSAVE) is set; the
// instruction faults otherwise.
uint64_t readXcr0();

}  // namespace orvo::os
