#pragma once
// Choice of the vector path of a primitive, made at every call from the CPU flags.
//
// Paths, from the widest down: AVX with FMA, AVX, SSE on aligned pointers, SSE on
// unaligned pointers, scalar. A primitive asks simdPath() and then picks the widest path
// it has that is not above the answer (a primitive without an FMA form uses its AVX form
// for AvxFma, one without AVX its SSE form). The SSE aligned path is taken only when the
// pointers the primitive needs aligned are 16-byte aligned; otherwise the unaligned one.
//
// Tests force a path with ScopedSimdPath so every path runs on one machine; the forced
// path is still capped by what the processor offers.
#include <cstdint>

namespace orvo {

enum class SimdPath : int {
    Scalar = 0,
    SseUnaligned = 1,
    SseAligned = 2,
    Avx = 3,
    AvxFma = 4,
};

// The widest path the processor offers (from cpuInfo()).
SimdPath detectedSimdPath();

// The path a primitive should take now: the forced path if one is set (capped by
// detectedSimdPath()), else the detected one.
SimdPath simdPath();

// Whether the SSE aligned path may be used for these pointers (16-byte alignment),
// honouring a forced SseUnaligned.
inline bool sseAlignedOk(SimdPath p, const void* a, const void* b = nullptr, const void* c = nullptr) {
    if (p == SimdPath::SseUnaligned) return false;
    auto bad = [](const void* x) { return x && (reinterpret_cast<uintptr_t>(x) & 15u) != 0; };
    return !bad(a) && !bad(b) && !bad(c);
}

// Whether a primitive on path p may use its AVX2 form (an AVX path and the AVX2 flag), or
// its SSE4.1 form (any vector path and the SSE4.1 flag). Integer kernels and the strip
// filters need these on top of the float paths.
bool simdAvx2Ok(SimdPath p);
bool simdSse41Ok(SimdPath p);

// Forces a path for the lifetime of the object (process-wide; meant for tests).
class ScopedSimdPath {
public:
    explicit ScopedSimdPath(SimdPath forced);
    ~ScopedSimdPath();
    ScopedSimdPath(const ScopedSimdPath&) = delete;
    ScopedSimdPath& operator=(const ScopedSimdPath&) = delete;

private:
    int previous_;
};

// Every path this processor can run, widest first (for tests that try each in turn).
int availableSimdPaths(SimdPath* out);  // returns the count, out must hold 5 entries

const char* simdPathName(SimdPath p);

}  // namespace orvo
