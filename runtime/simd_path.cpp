#include "runtime/simd_path.h"

#include <atomic>

#include "runtime/cpu_info.h"

namespace orvo {

namespace {
std::atomic<int> g_forced{-1};
}

SimdPath detectedSimdPath() {
    const CpuDescription& cpu = cpuInfo();
    if (cpu.avx && cpu.fma) return SimdPath::AvxFma;
    if (cpu.avx) return SimdPath::Avx;
    return SimdPath::SseAligned;  // SSE2 is the baseline of every x86-64 processor
}

SimdPath simdPath() {
    int forced = g_forced.load(std::memory_order_relaxed);
    int detected = static_cast<int>(detectedSimdPath());
    if (forced < 0) return static_cast<SimdPath>(detected);
    return static_cast<SimdPath>(forced < detected ? forced : detected);
}

bool simdAvx2Ok(SimdPath p) { return p >= SimdPath::Avx && cpuInfo().avx2; }

bool simdSse41Ok(SimdPath p) { return p >= SimdPath::SseUnaligned && cpuInfo().sse41; }

ScopedSimdPath::ScopedSimdPath(SimdPath forced)
    : previous_(g_forced.exchange(static_cast<int>(forced))) {}

ScopedSimdPath::~ScopedSimdPath() { g_forced.store(previous_); }

int availableSimdPaths(SimdPath* out) {
    int n = 0;
    for (int p = static_cast<int>(detectedSimdPath()); p >= 0; --p) out[n++] = static_cast<SimdPath>(p);
    return n;
}

const char* simdPathName(SimdPath p) {
    switch (p) {
        case SimdPath::Scalar: return "scalar";
        case SimdPath::SseUnaligned: return "sse-unaligned";
        case SimdPath::SseAligned: return "sse-aligned";
        case SimdPath::Avx: return "avx";
        case SimdPath::AvxFma: return "avx-fma";
    }
    return "?";
}

}  // namespace orvo
