#pragma once
// Which vector form an image kernel takes, from the path of runtime/simd_path.h plus the
// two flags that path does not model: AVX2 (integer AVX and gathers) and SSE4.1.
// A forced path in tests caps all of them, so every form can be run on one machine.
#include "runtime/cpu_info.h"
#include "runtime/simd_path.h"

namespace orvo {

inline bool pathHasSse(SimdPath p) { return p >= SimdPath::SseUnaligned; }
inline bool pathHasAvx(SimdPath p) { return p >= SimdPath::Avx; }
inline bool pathHasFma(SimdPath p) { return p >= SimdPath::AvxFma; }
inline bool pathHasAvx2(SimdPath p) { return p >= SimdPath::Avx && cpuInfo().avx2; }
inline bool pathHasAvx2Fma(SimdPath p) { return p >= SimdPath::AvxFma && cpuInfo().avx2; }
inline bool pathHasSse41(SimdPath p) { return p >= SimdPath::SseUnaligned && cpuInfo().sse41; }

}  // namespace orvo
