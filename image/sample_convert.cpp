/*
 * Converts sample rows between integers and floats, choosing vector bodies through simdPath() and
 * finishing with a scalar tail. The widening functions share affineWiden and differ in the
 * AffineForm and the arguments they pass. The narrowing ones run whichever vector bodies apply,
 * widest first, and each stage starts at the index where the one before it stopped.
 */
#include "image/sample_convert.h"

#include "image/kernel_paths.h"
#include "image/sample_convert_paths.h"
#include "image/sample_convert_shape.h"

namespace orvo {

namespace {

template <AffineForm F, class Src>
void affineWiden(const Src* src, float k1, float k0, const float* a, const float* b, float* dst, int64_t n) {
    if (n <= 0) return;
    int64_t i = 0;
    if (pathHasSse(simdPath())) i = affineWidenBody<SseLanes, F>(src, k1, k0, a, b, dst, n);
    // The tail computes in double and rounds once, so its last bit can differ from the vector
    // body's.
    affineWidenTail<F>(src, k1, k0, a, b, dst, i, n);
}

}  // namespace

void bytesToFloat(const uint8_t* src, float* dst, int64_t n) {
    // The Plain form never reads a or b, so null is allowed.
    affineWiden<AffineForm::Plain>(src, 1.0f, 0.0f, nullptr, nullptr, dst, n);
}
void wordsToFloat(const uint16_t* src, float k, float* dst, int64_t n) {
    affineWiden<AffineForm::Scale>(src, k, 0.0f, nullptr, nullptr, dst, n);
}
void addAffineBytes(const uint8_t* src, float k1, float k0, const float* a, float* dst, int64_t n) {
    affineWiden<AffineForm::AddA>(src, k1, k0, a, nullptr, dst, n);
}
void addAffineWords(const uint16_t* src, float k1, float k0, const float* a, float* dst, int64_t n) {
    affineWiden<AffineForm::AddA>(src, k1, k0, a, nullptr, dst, n);
}
void affineBytesMulAdd(const uint8_t* src, float k1, float k0, const float* a, const float* b, float* dst,
                       int64_t n) {
    affineWiden<AffineForm::MulAddAB>(src, k1, k0, a, b, dst, n);
}
void affineWordsMulAdd(const uint16_t* src, float k1, float k0, const float* a, const float* b, float* dst,
                       int64_t n) {
    affineWiden<AffineForm::MulAddAB>(src, k1, k0, a, b, dst, n);
}

void floatToBytes(const float* src, uint8_t* dst, int64_t n) {
    if (n <= 0) return;
    SimdPath p = simdPath();
    int64_t i = 0;
    if (pathHasAvx2(p)) i = detail::floatToBytesAvx(src, dst, n);
    // The body counts from 0, so pointers and length are shifted by i and its count is added. The
    // tail takes the unshifted pointers together with i.
    if (pathHasSse(p)) i += narrowBody<SseLanes, NarrowForm::Plain>(src + i, 1.0f, 0.0f, nullptr, 0, dst + i, n - i);
    narrowTail<NarrowForm::Plain>(src, 1.0f, 0.0f, nullptr, 0, dst, i, n);
}

void affineFloatToBytes(const float* src, float k1, float k0, uint8_t* dst, int64_t n) {
    if (n <= 0) return;
    SimdPath p = simdPath();
    int64_t i = 0;
    if (pathHasAvx2Fma(p)) i = detail::affineFloatToBytesFma(src, k1, k0, dst, n);
    if (pathHasSse(p)) i += narrowBody<SseLanes, NarrowForm::Affine>(src + i, k1, k0, nullptr, 0, dst + i, n - i);
    narrowTail<NarrowForm::Affine>(src, k1, k0, nullptr, 0, dst, i, n);
}

void ditherFloatToBytes(const float* src, const float* ditherRow, int phase, uint8_t* dst, int64_t n) {
    if (n <= 0) return;
    // Negative phases wrap too: -8 becomes 248.
    phase &= 255;
    int64_t i = 0;
    // With phase 2 a load would begin at entry 254 and run past entry 255, besides being off the
    // 16-byte boundary.
    bool aligned = (reinterpret_cast<uintptr_t>(ditherRow) & 15u) == 0 && (phase & 7) == 0;
    if (aligned && pathHasSse(simdPath()))
        i = narrowBody<SseLanes, NarrowForm::Dither>(src, 1.0f, 0.0f, ditherRow, phase, dst, n);
    narrowTail<NarrowForm::Dither>(src, 1.0f, 0.0f, ditherRow, phase, dst, i, n);
}

}  // namespace orvo
