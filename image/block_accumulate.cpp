/*
 * Multiplies square sample blocks by a weight table and adds the products to accumulators in
 * place, and also copies blocks of two fixed sizes. Each accumulating entry point asks simdPath()
 * which instructions it may use and falls back to a scalar loop where the vector form cannot run.
 * Alignment tests on the actual pointers then pick between aligned and unaligned instantiations of
 * one template. Since the results are added to what is already stored, the caller must set the
 * accumulators before the first block.
 */
#include "image/block_accumulate.h"

#include <type_traits>

#include "image/float_lanes.h"
#include "image/kernel_paths.h"

namespace orvo {

namespace detail {
// Defined in the SSE4.1 source file; call it only after pathHasSse41 has accepted the current
// path.
void accumulateWeightedBlock16Sse41(const uint16_t* src, int64_t srcStep, const int32_t* weights,
                                    int32_t* const* rows, int64_t column);
}

namespace {

// Steps count bytes, so the pointer moves as char and is cast back: a step of 128 advances a float
// row by 32 elements.
template <class T> const T* rowAt(const T* p, int64_t step, int y) {
    return reinterpret_cast<const T*>(reinterpret_cast<const char*>(p) + y * step);
}
template <class T> T* rowAt(T* p, int64_t step, int y) {
    return reinterpret_cast<T*>(reinterpret_cast<char*>(p) + y * step);
}
bool aligned16(const void* p) { return (reinterpret_cast<uintptr_t>(p) & 15u) == 0; }

// Wrapping multiply-accumulate of integers through their unsigned forms.
template <class Acc, class Src, class W> Acc wrapMulAdd(Acc acc, Src s, W w) {
    using U = std::make_unsigned_t<Acc>;
    // For 16-bit accumulators the unsigned factors promote to int, where 255 * 65535 still fits.
    // Example: s = 255, w = -1 gives 255 * 65535 = 16711425, whose low 16 bits are 65281, which is
    // -255 as int16_t.
    return static_cast<Acc>(static_cast<U>(acc) + static_cast<U>(static_cast<U>(s) * static_cast<U>(w)));
}

// Reference loop for all three sample types. It needs no alignment, which also makes it the
// fallback for 8-bit blocks with a misaligned weight table.
template <class Acc, class Src, class W>
void weightedScalar(const Src* src, int64_t srcStep, const W* weights, Acc* const* rows, int64_t column) {
    for (int y = 0; y < 32; ++y) {
        const Src* s = rowAt(src, srcStep, y);
        Acc* acc = rows[y] + column;
        for (int x = 0; x < 32; ++x) {
            // Float must branch at compile time, because wrapMulAdd asks for an unsigned
            // counterpart that float does not have.
            if constexpr (std::is_same_v<Acc, float>) acc[x] += s[x] * weights[32 * y + x];
            else acc[x] = wrapMulAdd(acc[x], s[x], weights[32 * y + x]);
        }
    }
}

// The aligned and unaligned forms below stay out of line: inlined next to each other, the
// compiler may merge an aligned and an unaligned load of the same address into the aligned one.
template <bool AlignedAcc>
[[gnu::noinline]] void weighted8Sse(const uint8_t* src, int64_t srcStep, const int16_t* weights, int16_t* const* rows, int64_t column) {
    const __m128i zero = _mm_setzero_si128();
    for (int y = 0; y < 32; ++y) {
        const uint8_t* s = rowAt(src, srcStep, y);
        _mm_prefetch(reinterpret_cast<const char*>(s) + 64, _MM_HINT_T0);
        int16_t* acc = rows[y] + column;
        const __m128i* w = reinterpret_cast<const __m128i*>(weights + 32 * y);
        for (int half = 0; half < 2; ++half) {
            // Sixteen samples widen to two vectors of eight words, so each half uses two weight
            // vectors and two accumulator vectors: half 1 covers columns 16..31 with weight
            // vectors 2 and 3.
            __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 16 * half));
            __m128i lo = _mm_unpacklo_epi8(bytes, zero), hi = _mm_unpackhi_epi8(bytes, zero);
            __m128i* a = reinterpret_cast<__m128i*>(acc + 16 * half);
            // The low 16 bits of a product are the same for signed and unsigned factors, so this
            // wraps exactly as wrapMulAdd does. The weights are loaded aligned in both
            // instantiations; a row of 32 weights is 64 bytes, so an aligned table start aligns
            // every row.
            __m128i p0 = _mm_mullo_epi16(lo, _mm_load_si128(w + 2 * half));
            __m128i p1 = _mm_mullo_epi16(hi, _mm_load_si128(w + 2 * half + 1));
            if (AlignedAcc) {
                _mm_store_si128(a, _mm_add_epi16(_mm_load_si128(a), p0));
                _mm_store_si128(a + 1, _mm_add_epi16(_mm_load_si128(a + 1), p1));
            } else {
                _mm_storeu_si128(a, _mm_add_epi16(_mm_loadu_si128(a), p0));
                _mm_storeu_si128(a + 1, _mm_add_epi16(_mm_loadu_si128(a + 1), p1));
            }
        }
    }
}

// acc[y][x] += s[y][x] * w[y][x] (or (s * w) * k when scaled) over Size rows of Size floats;
// AW / AA: the weights / the accumulator rows are read with aligned accesses.
template <int Size, bool Scaled, bool AW, bool AA>
[[gnu::noinline]] void accumulateRows(const float* src, int64_t srcStep, const float* weights, float* const* rows,
                                      float* dst, int64_t dstStep, int64_t column, float k) {
    using L = SseLanes;
    const L::V vk = L::set1(k);
    for (int y = 0; y < Size; ++y) {
        const float* s = rowAt(src, srcStep, y);
        // A row of 32 floats is 128 bytes, so these hints fetch the two cache lines just after the
        // block's row.
        if constexpr (!Scaled) {
            _mm_prefetch(reinterpret_cast<const char*>(s) + 128, _MM_HINT_T0);
            _mm_prefetch(reinterpret_cast<const char*>(s) + 192, _MM_HINT_T0);
        }
        // The scaled form finds its rows through dst and dstStep, the other through rows and
        // column. The pair not in use is passed as null and zero and must not be read.
        float* acc = Scaled ? rowAt(dst, dstStep, y) : rows[y] + column;
        const float* w = weights + Size * y;
        for (int x = 0; x < Size; x += L::N) {
            L::V prod = L::mul(L::load<false>(s + x), L::load<AW>(w + x));
            // Multiplying by k last keeps the order of the scalar loop, (s * w) * k.
            if constexpr (Scaled) prod = L::mul(prod, vk);
            L::store<AA>(acc + x, L::add(L::load<AA>(acc + x), prod));
        }
    }
}

// Chooses the accumulateRows instantiation from the path and the real addresses. The source is
// loaded unaligned in all of them, so src needs no test.
template <int Size, bool Scaled>
void accumulateRowsSse(SimdPath p, const float* src, int64_t srcStep, const float* weights, float* const* rows,
                       float* dst, int64_t dstStep, int64_t column, float k) {
    // One test covers the whole table: its rows are Size * 4 bytes long, 64 or 128, and so keep
    // the alignment of the first.
    bool alignedW = p != SimdPath::SseUnaligned && aligned16(weights);
    bool alignedAcc = p != SimdPath::SseUnaligned;
    // Every row is tested, because row pointers are independent of each other and dstStep need not
    // be a multiple of 16. The loop ends at the first misaligned row.
    for (int y = 0; y < Size && alignedAcc; ++y)
        alignedAcc = aligned16(Scaled ? rowAt(dst, dstStep, y) : rows[y] + column);
    // Three forms serve four cases: misaligned weights take the fully unaligned form even when the
    // accumulators are aligned.
    if (alignedW && alignedAcc) accumulateRows<Size, Scaled, true, true>(src, srcStep, weights, rows, dst, dstStep, column, k);
    else if (alignedW) accumulateRows<Size, Scaled, true, false>(src, srcStep, weights, rows, dst, dstStep, column, k);
    else accumulateRows<Size, Scaled, false, false>(src, srcStep, weights, rows, dst, dstStep, column, k);
}

// Shared body of the two scaled entry points; Size is both the block's side and the row length of
// the weight table.
template <int Size>
void accumulateScaled(const float* src, int64_t srcStep, float* dst, int64_t dstStep, const float* weights, float k) {
    SimdPath p = simdPath();
    if (!pathHasSse(p)) {
        for (int y = 0; y < Size; ++y) {
            const float* s = rowAt(src, srcStep, y);
            float* d = rowAt(dst, dstStep, y);
            for (int x = 0; x < Size; ++x) d[x] += s[x] * weights[Size * y + x] * k;
        }
        return;
    }
    // The null row table and column 0 are placeholders that the scaled instantiation does not
    // touch.
    accumulateRowsSse<Size, true>(p, src, srcStep, weights, nullptr, dst, dstStep, 0, k);
}

// Bytes must be a multiple of 16, since only whole vectors are copied: 32 bytes take two, 64 take
// four.
template <int Rows, int Bytes, bool A>
[[gnu::noinline]] void copyRows(const uint8_t* src, int64_t srcStep, uint8_t* dst, int64_t dstStep) {
    for (int y = 0; y < Rows; ++y) {
        const __m128i* s = reinterpret_cast<const __m128i*>(src + y * srcStep);
        __m128i* d = reinterpret_cast<__m128i*>(dst + y * dstStep);
        for (int k = 0; k < Bytes / 16; ++k) {
            if constexpr (A) _mm_store_si128(d + k, _mm_load_si128(s + k));
            else _mm_storeu_si128(d + k, _mm_loadu_si128(s + k));
        }
    }
}

// There is no scalar branch, because both forms need nothing beyond SSE2.
template <int Rows, int Bytes> void copyBlockRows(const uint8_t* src, int64_t srcStep, uint8_t* dst, int64_t dstStep) {
    SimdPath p = simdPath();
    // Both starts and both steps must be multiples of 16; a step of 40 would misalign the second
    // row even from an aligned start.
    bool aligned = p != SimdPath::SseUnaligned && aligned16(src) && aligned16(dst) && (srcStep & 15) == 0 &&
                   (dstStep & 15) == 0;
    if (aligned) copyRows<Rows, Bytes, true>(src, srcStep, dst, dstStep);
    else copyRows<Rows, Bytes, false>(src, srcStep, dst, dstStep);
}

}  // namespace

// Misaligned weights go to the scalar loop rather than to an unaligned vector form, because
// weighted8Sse always loads them aligned. The result is the same either way, as both wrap in 16
// bits.
void accumulateWeightedBlock8(const uint8_t* src, int64_t srcStep, const int16_t* weights, int16_t* const* rows,
                              int64_t column) {
    SimdPath p = simdPath();
    if (!pathHasSse(p) || !aligned16(weights)) return weightedScalar(src, srcStep, weights, rows, column);
    // Aligned accumulator rows when the column's byte offset and every row start allow it.
    bool alignedAcc = p != SimdPath::SseUnaligned;
    // All 32 rows must qualify, as a single misaligned one would fault in the aligned form.
    for (int y = 0; y < 32 && alignedAcc; ++y) alignedAcc = aligned16(rows[y] + column);
    if (alignedAcc) weighted8Sse<true>(src, srcStep, weights, rows, column);
    else weighted8Sse<false>(src, srcStep, weights, rows, column);
}

void accumulateWeightedBlock16(const uint16_t* src, int64_t srcStep, const int32_t* weights, int32_t* const* rows,
                               int64_t column) {
    // A path with SSE but not SSE4.1 takes the scalar loop. No alignment is tested, because the
    // vector form uses unaligned accesses throughout.
    if (pathHasSse41(simdPath())) return detail::accumulateWeightedBlock16Sse41(src, srcStep, weights, rows, column);
    weightedScalar(src, srcStep, weights, rows, column);
}

void accumulateWeightedBlockFloat(const float* src, int64_t srcStep, const float* weights, float* const* rows,
                                  int64_t column) {
    SimdPath p = simdPath();
    if (!pathHasSse(p)) return weightedScalar(src, srcStep, weights, rows, column);
    // dst, dstStep and k are unused without scaling, so null and zeros are passed.
    accumulateRowsSse<32, false>(p, src, srcStep, weights, rows, nullptr, 0, column, 0.0f);
}

void accumulateScaledBlock16x16(const float* src, int64_t srcStep, float* dst, int64_t dstStep, const float* weights,
                                float k) {
    accumulateScaled<16>(src, srcStep, dst, dstStep, weights, k);
}

void accumulateScaledBlock32x32(const float* src, int64_t srcStep, float* dst, int64_t dstStep, const float* weights,
                                float k) {
    accumulateScaled<32>(src, srcStep, dst, dstStep, weights, k);
}

void copyBlockRows8x32(const uint8_t* src, int64_t srcStep, uint8_t* dst, int64_t dstStep) {
    copyBlockRows<8, 32>(src, srcStep, dst, dstStep);
}

void copyBlockRows16x64(const uint8_t* src, int64_t srcStep, uint8_t* dst, int64_t dstStep) {
    copyBlockRows<16, 64>(src, srcStep, dst, dstStep);
}

}  // namespace orvo
