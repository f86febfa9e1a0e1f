/*
 * Converts rows of image samples between numeric types, stepping through both images in bytes so
 * that rows may carry padding. The plain route picks a row converter by type pair and treats
 * samples independently; equal types become byte copies. The dithered route carries generator
 * state from row to row, so its rows must be taken in order, and it restarts from the same seed at
 * each call.
 */
#include "image/sample_rows.h"

#include <immintrin.h>

#include <cmath>

#include "image/sample_convert.h"
#include "image/test_content.h"
#include "runtime/byte_ops.h"
#include "runtime/dither_data.h"

namespace orvo {

namespace {

constexpr float kInv257 = 0.0038910505827516317f;
constexpr uint32_t kDitherSeed = 0x8C10FC91u;

const uint8_t* rowOf(const void* base, int64_t step, int64_t y) { return static_cast<const uint8_t*>(base) + y * step; }
uint8_t* rowOf(void* base, int64_t step, int64_t y) { return static_cast<uint8_t*>(base) + y * step; }

void bytesToWords(const uint8_t* s, uint16_t* d, int64_t n) {
    // The low byte stays 0, so 255 becomes 65280, not 65535, and wordsToBytes recovers the byte
    // exactly.
    for (int64_t i = 0; i < n; ++i) d[i] = static_cast<uint16_t>(s[i] << 8);
}
void wordsToBytes(const uint16_t* s, uint8_t* d, int64_t n) {
    for (int64_t i = 0; i < n; ++i) d[i] = static_cast<uint8_t>(s[i] >> 8);
}

// The factor 257 takes 255.0 to 65535. Both bounds are tested before the cast, which could not
// hold values outside them. Under the default rounding mode ties go to even: 0.5 gives 128.5, then
// 128.
uint16_t floatToWord(float x) {
    float y = x * 257.0f;
    if (!(y > 0.0f)) return 0;  // also NaN
    if (y >= 65535.0f) return 65535;
    return static_cast<uint16_t>(std::lrintf(y));
}

void floatToWords(const float* s, uint16_t* d, int64_t n) {
    int64_t i = 0;
    const __m128 k = _mm_set1_ps(257.0f), lo = _mm_setzero_ps(), hi = _mm_set1_ps(65535.0f);
    const __m128i bias = _mm_set1_epi32(32768), flip = _mm_set1_epi16(int16_t(0x8000));
    auto words = [&](int64_t j) {
        // _mm_max_ps returns its second operand when either is NaN, so lo must stay second for NaN
        // to end at 0.
        __m128 y = _mm_min_ps(_mm_max_ps(_mm_mul_ps(_mm_loadu_ps(s + j), k), lo), hi);
        return _mm_sub_epi32(_mm_cvtps_epi32(y), bias);  // 0..65535 moved into the signed range
    };
    for (; i + 8 <= n; i += 8) {
        // The SSE2 pack saturates as signed, hence the bias before and the flip after: 65535
        // becomes 32767, survives the pack and flips back to 0xFFFF.
        __m128i w = _mm_xor_si128(_mm_packs_epi32(words(i), words(i + 4)), flip);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), w);
    }
    for (; i < n; ++i) d[i] = floatToWord(s[i]);
}

void convertRow(const uint8_t* s, int32_t st, uint8_t* d, int32_t dt, int64_t width) {
    const auto* s16 = reinterpret_cast<const uint16_t*>(s);
    const auto* sf = reinterpret_cast<const float*>(s);
    auto* d16 = reinterpret_cast<uint16_t*>(d);
    auto* df = reinterpret_cast<float*>(d);
    // The types form a base-3 code: 16-bit to float is 1 * 3 + 2 = 5. Equal types reach default,
    // as the caller copies those itself.
    switch (st * 3 + dt) {
        case 0 * 3 + 1: bytesToWords(s, d16, width); break;
        case 0 * 3 + 2: bytesToFloat(s, df, width); break;
        case 1 * 3 + 0: wordsToBytes(s16, d, width); break;
        case 1 * 3 + 2: wordsToFloat(s16, kInv257, df, width); break;
        case 2 * 3 + 0: floatToBytes(sf, d, width); break;
        case 2 * 3 + 1: floatToWords(sf, d16, width); break;
        default: break;
    }
}

}  // namespace

void convertSampleRows(const void* src, int32_t srcType, int64_t srcStep, void* dst, int32_t dstType,
                       int64_t dstStep, int64_t width, int64_t height, int copyMode) {
    if (height <= 0 || width <= 0) return;
    if (srcType < 0 || srcType > 2 || dstType < 0 || dstType > 2) return;
    if (srcType == dstType) {
        const int64_t rowBytes = width * kBytesPerSample[srcType];
        const int mode = srcType == kSampleFloat ? copyMode : kCopyNormal;
        if (srcStep == rowBytes && dstStep == rowBytes) {
            copyBytes(dst, src, rowBytes * height, mode);
            return;
        }
        for (int64_t y = 0; y < height; ++y) {
            if (y + 1 < height) _mm_prefetch(reinterpret_cast<const char*>(rowOf(src, srcStep, y + 1)), _MM_HINT_T0);
            copyBytes(rowOf(dst, dstStep, y), rowOf(src, srcStep, y), rowBytes, mode);
        }
        return;
    }
    for (int64_t y = 0; y < height; ++y) convertRow(rowOf(src, srcStep, y), srcType, rowOf(dst, dstStep, y), dstType, width);
}

void convertFloatRowsDithered(const float* src, int64_t srcStep, void* dst, int32_t dstType, int64_t dstStep,
                              int64_t width, int64_t height) {
    if (height <= 0 || width <= 0) return;
    if (dstType == kSampleFloat) {
        convertSampleRows(src, kSampleFloat, srcStep, dst, kSampleFloat, dstStep, width, height, kCopyNormal);
    } else if (dstType == kSample8) {
        const DitherData& dither = ditherData();
        uint32_t g = kDitherSeed;
        int phase = 0;
        size_t r = 0;
        for (int64_t y = 0; y < height; ++y) {
            const auto* row = reinterpret_cast<const float*>(rowOf(src, srcStep, y));
            ditherFloatToBytes(row, dither.row(r), phase, rowOf(dst, dstStep, y), width);
            r = (r + 1) % 4;
            // The phase stays a multiple of 8 from 0 to 248. The seed gives g % 128 = 17, so the
            // second row gets 0 + 17 + 8 = 25, masked to 24.
            phase = static_cast<int>((uint32_t(phase) + (g % 128) + 8) & 0xF8u);
            g = randomStep(g);
        }
    } else if (dstType == kSample16) {
        // g is the generator state and a its bits not yet used. Both run on across rows, so a
        // row's result depends on the width and the rows above.
        uint32_t g = kDitherSeed, a = kDitherSeed;
        for (int64_t y = 0; y < height; ++y) {
            const auto* row = reinterpret_cast<const float*>(rowOf(src, srcStep, y));
            auto* out = reinterpret_cast<uint16_t*>(rowOf(dst, dstStep, y));
            for (int64_t x = width - 1; x >= 0; --x) {
                // Clamped in float before the conversion: beyond these bounds every value
                // ends at 0 or 65535 anyway, and NaN gives 0.
                float scaled = row[x] * 1028.0f;
                scaled = !(scaled > -8.0f) ? -8.0f : scaled > 262152.0f ? 262152.0f : scaled;
                // Works in quarters of an output step (1028 = 4 * 257). A sample of 1.0 becomes
                // 1027 to 1030 after the offset, so the shift gives 256 once and 257 for the other
                // three offsets.
                int32_t v = static_cast<int32_t>(std::lrintf(scaled)) + int32_t(a & 3u) - 1;
                int32_t w = v >> 2;
                out[x] = static_cast<uint16_t>(w < 0 ? 0 : w > 65535 ? 65535 : w);
                a >>= 2;
                if (a == 0) {
                    g = randomStep(g);
                    a = g;
                }
            }
        }
    }
}

}  // namespace orvo
