#pragma once
// Instruction-set flags and brand text, decoded from the processor identification values.
// The decoding is a pure function of those values, so tests can describe any processor.
#include <cstdint>
#include <string>

namespace orvo {

// The identification values detectCPU() reads. Leaves above the highest reported leaf are
// never read: their fields stay 0.
struct CpuidSnapshot {
    uint32_t maxBasicLeaf = 0;     // leaf 0 EAX
    uint32_t leaf1Ecx = 0;
    uint32_t leaf1Edx = 0;
    uint32_t leaf7Ebx = 0;         // leaf 7 sub-leaf 0, when maxBasicLeaf >= 7
    uint32_t maxExtendedLeaf = 0;  // leaf 0x80000000 EAX
    uint32_t brand[12] = {};       // leaves 0x80000002..4, EAX EBX ECX EDX each
    uint64_t xcr0 = 0;             // XGETBV(0), only read when OSXSAVE is set
};

struct CpuFeatures {
    uint8_t sse41 = 0;
    uint8_t avx = 0;   // processor and operating system (XCR0 saves SSE and AVX state)
    uint8_t avx2 = 0;
    uint8_t fma = 0;
    char brand[49] = {};  // empty when the processor reports no brand leaves
};

CpuFeatures decodeCpuFeatures(const CpuidSnapshot& s);

// Reads the snapshot from this processor.
CpuidSnapshot readCpuidSnapshot();

// The first "model name" of a /proc/cpuinfo text, without surrounding blanks, at most 48
// characters; empty when there is none.
std::string modelNameFromCpuInfo(const std::string& cpuInfoText);

}  // namespace orvo
