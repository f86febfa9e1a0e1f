#pragma once
// Row conversions between the sample types of an image: 8-bit and 16-bit samples to floats
// with an affine map, and floats back to bytes rounded (ties to even) and clamped, with or
// without dither. Floats are on the 8-bit scale. Counts are signed; n <= 0 does nothing.
#include <immintrin.h>

#include <cstdint>

namespace orvo {

// dst[i] = src[i] as a float.
void bytesToFloat(const uint8_t* src, float* dst, int64_t n);
// dst[i] = k * src[i] (16-bit samples onto the 8-bit scale with k = 1/257).
void wordsToFloat(const uint16_t* src, float k, float* dst, int64_t n);
// dst[i] = k1 * src[i] + k0 + a[i].
void addAffineBytes(const uint8_t* src, float k1, float k0, const float* a, float* dst, int64_t n);
void addAffineWords(const uint16_t* src, float k1, float k0, const float* a, float* dst, int64_t n);
// dst[i] = (k1 * src[i] + k0) * a[i] + b[i].
void affineBytesMulAdd(const uint8_t* src, float k1, float k0, const float* a, const float* b, float* dst,
                       int64_t n);
void affineWordsMulAdd(const uint16_t* src, float k1, float k0, const float* a, const float* b, float* dst,
                       int64_t n);

// dst[i] = src[i] rounded to nearest (ties to even), clamped to 0..255. The clamp is done in
// float before the integer conversion, so huge values and infinities saturate and NaN gives 0
// on every path.
void floatToBytes(const float* src, uint8_t* dst, int64_t n);
// dst[i] = k1 * src[i] + k0, rounded and clamped as floatToBytes (the AVX2 form fuses the
// multiply-add, so a result within an ulp of a rounding tie may round the other way).
void affineFloatToBytes(const float* src, float k1, float k0, uint8_t* dst, int64_t n);
// dst[i] = src[i] + ditherRow[p] rounded and clamped, p = (phase + i) mod 256. The vector
// form reads the row with aligned loads: it runs when ditherRow is 16-byte aligned and phase
// is a multiple of 8 (what the image conversion passes); other calls take the scalar form.
void ditherFloatToBytes(const float* src, const float* ditherRow, int phase, uint8_t* dst, int64_t n);

// One float rounded and clamped as floatToBytes (internal linkage: files built with other
// -m flags include this too, and their copies must not replace the baseline one).
namespace {
inline uint8_t floatToByte(float x) {
    if (!(x > 0.0f)) return 0;  // also NaN
    if (x >= 255.0f) return 255;
    return static_cast<uint8_t>(_mm_cvtss_si32(_mm_set_ss(x)));  // nearest, ties to even
}
}  // namespace

}  // namespace orvo
