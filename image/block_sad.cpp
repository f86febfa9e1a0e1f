/*
 * Measures how far two 8-bit blocks differ, for one candidate or for two against the same
 * reference. Each entry point picks a scalar, SSE or, for 32 x 32 only, AVX2 body according to
 * simdPath(), and all bodies return the same sums. The vector loops come from the shared shape
 * header, while the AVX2 instantiations are compiled in a source file of their own.
 */
#include "image/block_sad.h"

#include "image/block_sad_shape.h"
#include "image/kernel_paths.h"

namespace orvo {

namespace detail {
// Call these only once pathHasAvx2 has accepted the path.
uint32_t blockSad32x32Avx2(const uint8_t* a, const uint8_t* b, int64_t step);
uint32_t blockSad32x32PrefetchAvx2(const uint8_t* a, const uint8_t* b, int64_t step);
int blockSad32x32PairAvx2(const uint8_t* c1, const uint8_t* c2, const uint8_t* ref, int64_t step, uint32_t* out);
}  // namespace detail

namespace {

// The plain loop: the scalar path, and the model the vector forms must match.
uint32_t sadScalar(const uint8_t* a, const uint8_t* b, int64_t step, int size) {
    uint32_t s = 0;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // The bytes are widened to int first, so the difference can go negative: 10 - 250 is
            // -240 and counts as 240.
            int d = int(a[y * step + x]) - int(b[y * step + x]);
            s += static_cast<uint32_t>(d < 0 ? -d : d);
        }
    return s;
}

// The strict comparison makes equal sums return 0, so the first candidate wins a tie, as in
// sadPair.
int pairScalar(const uint8_t* c1, const uint8_t* c2, const uint8_t* ref, int64_t step, uint32_t* out, int size) {
    out[0] = sadScalar(c1, ref, step, size);
    out[1] = sadScalar(c2, ref, step, size);
    return out[1] < out[0] ? 1 : 0;
}

bool aligned16(const void* p) { return (reinterpret_cast<uintptr_t>(p) & 15u) == 0; }

// Only b can be read aligned; sadBlock loads a unaligned in every case, so a may start at any
// byte.
template <int Size, bool Prefetch> uint32_t sadSse(const uint8_t* a, const uint8_t* b, int64_t step, SimdPath p) {
    // b aligned when its first row is; the callers' steps are multiples of 16.
    if (p != SimdPath::SseUnaligned && aligned16(b) && (step & 15) == 0)
        return sadBlock<SseBytes, Size, true, Prefetch>(a, b, step);
    return sadBlock<SseBytes, Size, false, Prefetch>(a, b, step);
}

}  // namespace

// The narrowing loses nothing: 256 differences of at most 255 make 65280, below 65536. There is no
// AVX2 branch, as a 32-byte load would run past the 16-byte row.
uint16_t blockSad16x16(const uint8_t* a, const uint8_t* b, int64_t step) {
    SimdPath p = simdPath();
    if (!pathHasSse(p)) return static_cast<uint16_t>(sadScalar(a, b, step, 16));
    return static_cast<uint16_t>(sadSse<16, false>(a, b, step, p));
}

// The prefetch affects timing only. The scalar path leaves it out and returns the same sum.
uint16_t blockSad16x16Prefetch(const uint8_t* a, const uint8_t* b, int64_t step) {
    SimdPath p = simdPath();
    if (!pathHasSse(p)) return static_cast<uint16_t>(sadScalar(a, b, step, 16));
    return static_cast<uint16_t>(sadSse<16, true>(a, b, step, p));
}

// The vector form loads each reference vector once and uses it for both candidates. All its loads
// are unaligned, so no alignment test is needed.
int blockSad16x16Pair(const uint8_t* c1, const uint8_t* c2, const uint8_t* ref, int64_t step, uint32_t* out) {
    if (!pathHasSse(simdPath())) return pairScalar(c1, c2, ref, step, out, 16);
    return sadPair<SseBytes, 16>(c1, c2, ref, step, out);
}

// The sum can reach 1024 * 255 = 261120, too large for 16 bits, hence the wider return type.
uint32_t blockSad32x32(const uint8_t* a, const uint8_t* b, int64_t step) {
    SimdPath p = simdPath();
    if (pathHasAvx2(p)) return detail::blockSad32x32Avx2(a, b, step);
    if (!pathHasSse(p)) return sadScalar(a, b, step, 32);
    return sadSse<32, false>(a, b, step, p);
}

uint32_t blockSad32x32Prefetch(const uint8_t* a, const uint8_t* b, int64_t step) {
    SimdPath p = simdPath();
    if (pathHasAvx2(p)) return detail::blockSad32x32PrefetchAvx2(a, b, step);
    if (!pathHasSse(p)) return sadScalar(a, b, step, 32);
    return sadSse<32, true>(a, b, step, p);
}

// out must have room for two values; both are written on every path, whichever candidate wins.
int blockSad32x32Pair(const uint8_t* c1, const uint8_t* c2, const uint8_t* ref, int64_t step, uint32_t* out) {
    SimdPath p = simdPath();
    if (pathHasAvx2(p)) return detail::blockSad32x32PairAvx2(c1, c2, ref, step, out);
    if (!pathHasSse(p)) return pairScalar(c1, c2, ref, step, out, 32);
    return sadPair<SseBytes, 32>(c1, c2, ref, step, out);
}

}  // namespace orvo
