/*
 * Sends each filter to the widest vector form the running processor allows, with scalar code as
 * the fallback. The box, 3-tap and strip functions simply forward their arguments to a kernel
 * template or to an AVX or AVX2 function. columnArgMax and bestMatchUpdate8 instead chain their
 * passes: the wide pass reports how many elements it did and narrower code continues from there.
 * Nothing is kept between calls.
 */
#include "image/row_column_filters.h"

#include "image/row_column_filter_kernels.h"
#include "image/row_column_filter_paths.h"
#include "runtime/simd_path.h"

namespace orvo {

namespace {

// Both tests compare enumerators by order, so SimdPath must stay sorted from the narrowest form to
// the widest.
bool sseOk() { return simdPath() >= SimdPath::SseUnaligned; }
bool avxOk() { return simdPath() >= SimdPath::Avx; }

void checkBox(int r) {
    ORVO_DEBUG_ASSERT(r >= 0);
    (void)r;
}

}  // namespace

// One column leaves nothing to run side by side, so the scalar form serves every processor.
void boxFilterVert1(const float* src, float* dst, int64_t stride, int64_t rows, int r, bool zeroPad) {
    checkBox(r);
    boxVertColumns<VecScalar, 1>(src, dst, stride, rows, r, zeroPad);
}

void boxFilterVert4(const float* src, float* dst, int64_t stride, int64_t rows, int r, bool zeroPad) {
    checkBox(r);
    if (sseOk()) return boxVertColumns<VecSse<false>, 4>(src, dst, stride, rows, r, zeroPad);
    boxVertColumns<VecScalar, 4>(src, dst, stride, rows, r, zeroPad);
}

// When the stride is a multiple of 4 floats, rows are a multiple of 16 bytes apart, so an aligned
// row 0 means every row is aligned. With stride 10, row 1 starts 40 bytes in, 8 past a boundary,
// and the unaligned form must run.
void boxFilterVert8(const float* src, float* dst, int64_t stride, int64_t rows, int r, bool zeroPad) {
    checkBox(r);
    // Aligned accesses need every row of src and dst on a 16-byte boundary; other callers
    // get the unaligned form.
    if (sseAlignedOk(simdPath(), src, dst) && stride % 4 == 0)
        return boxVertColumns<VecSse<true>, 8>(src, dst, stride, rows, r, zeroPad);
    if (sseOk()) return boxVertColumns<VecSse<false>, 8>(src, dst, stride, rows, r, zeroPad);
    boxVertColumns<VecScalar, 8>(src, dst, stride, rows, r, zeroPad);
}

void boxFilterVert16(const float* src, float* dst, int64_t stride, int64_t rows, int r, bool zeroPad) {
    checkBox(r);
    if (avxOk()) return boxFilterVert16Avx(src, dst, stride, rows, r, zeroPad);
    if (sseOk()) return boxVertColumns<VecSse<false>, 16>(src, dst, stride, rows, r, zeroPad);
    boxVertColumns<VecScalar, 16>(src, dst, stride, rows, r, zeroPad);
}

void boxFilterRow(const float* src, float* dst, int64_t length, int r, bool zeroPad) {
    checkBox(r);
    if (avxOk()) return boxFilterRowAvx(src, dst, length, r, zeroPad);
    if (sseOk()) return boxRow<VecSse<false>>(src, dst, length, r, zeroPad);
    boxRow<VecScalar>(src, dst, length, r, zeroPad);
}

void boxFilterRow2(const float* src, float* dst, int64_t length, int r, bool zeroPad) {
    boxFilterRow(src, dst, length, r, zeroPad);
    // Rows are packed back to back: with length 640 the second starts at float 640. Separate calls
    // pad each row at its own ends, so neither window reaches into the other row.
    boxFilterRow(src + length, dst + length, length, r, zeroPad);
}

void average3HorizSse(const float* src, float* dst, int64_t width, int64_t rows, bool zeroPad) {
    if (sseOk()) return average3Rows<VecSse<false>>(src, dst, width, rows, zeroPad);
    average3Rows<VecScalar>(src, dst, width, rows, zeroPad);
}

// Without AVX this hands over to average3HorizSse, which itself drops to scalar code, so either
// name can be called on any processor.
void average3HorizAvx(const float* src, float* dst, int64_t width, int64_t rows, bool zeroPad) {
    if (avxOk()) return average3HorizAvxPath(src, dst, width, rows, zeroPad);
    average3HorizSse(src, dst, width, rows, zeroPad);
}

void boxMean3x3Strip8(const float* src, float* dst, int64_t stride, int64_t rows, bool zeroPad, bool atLeftEdge,
                      bool atRightEdge) {
    // A processor with AVX but no AVX2 takes the SSE form, because the VecAvx strip is built in
    // the AVX2 file.
    if (simdAvx2Ok(simdPath())) return boxMean3x3Strip8Avx2(src, dst, stride, rows, zeroPad, atLeftEdge, atRightEdge);
    if (sseOk())
        return box3x3Strip<VecSse<false>, 8, false>(src, dst, 1.0f, stride, rows, zeroPad, atLeftEdge, atRightEdge);
    // The mean passes 1.0f as k because box3x3Strip serves both results; its last template flag is
    // false here and true for the RMS.
    box3x3Strip<VecScalar, 8, false>(src, dst, 1.0f, stride, rows, zeroPad, atLeftEdge, atRightEdge);
}

void boxMean3x3Strip4(const float* src, float* dst, int64_t stride, int64_t rows, bool zeroPad, bool atLeftEdge,
                      bool atRightEdge) {
    if (sseOk())
        return box3x3Strip<VecSse<false>, 4, false>(src, dst, 1.0f, stride, rows, zeroPad, atLeftEdge, atRightEdge);
    box3x3Strip<VecScalar, 4, false>(src, dst, 1.0f, stride, rows, zeroPad, atLeftEdge, atRightEdge);
}

void boxRms3x3Strip8(const float* src, float* dst, float k, int64_t stride, int64_t rows, bool zeroPad,
                     bool atLeftEdge, bool atRightEdge) {
    if (simdAvx2Ok(simdPath())) return boxRms3x3Strip8Avx2(src, dst, k, stride, rows, zeroPad, atLeftEdge, atRightEdge);
    if (sseOk()) return box3x3Strip<VecSse<false>, 8, true>(src, dst, k, stride, rows, zeroPad, atLeftEdge, atRightEdge);
    box3x3Strip<VecScalar, 8, true>(src, dst, k, stride, rows, zeroPad, atLeftEdge, atRightEdge);
}

void boxRms3x3Strip4(const float* src, float* dst, float k, int64_t stride, int64_t rows, bool zeroPad,
                     bool atLeftEdge, bool atRightEdge) {
    if (sseOk()) return box3x3Strip<VecSse<false>, 4, true>(src, dst, k, stride, rows, zeroPad, atLeftEdge, atRightEdge);
    box3x3Strip<VecScalar, 4, true>(src, dst, k, stride, rows, zeroPad, atLeftEdge, atRightEdge);
}

void columnArgMax(const float* src, uint8_t* indexOut, float* maxOut, int64_t columns, int64_t stride, int planes) {
    // Indices are bytes: more than 256 planes cannot be told apart.
    ORVO_DEBUG_ASSERT(planes >= 1 && planes <= 256);
    int64_t done = 0;
    // Each pass starts where the last stopped. If this one returns 16 of 23 columns, the SSE pass
    // gets pointers moved by 16 and 7 columns, and its count is added, not assigned.
    if (avxOk()) done = columnArgMaxAvx(src, indexOut, maxOut, columns, stride, planes);
    if (sseOk())
        done += columnArgMaxGroups<VecSse<false>, 4>(src + done, indexOut + done, maxOut + done, columns - done,
                                                     stride, planes);
    // The columns left over start from plane 0 like the vector groups, so negative values
    // are handled the same way.
    columnArgMaxGroups<VecScalar, 1>(src + done, indexOut + done, maxOut + done, columns - done, stride, planes);
}

void bestMatchUpdate8(const float* a, float* b, const uint8_t* x, uint8_t* y, float* t, float* s, const float* v,
                      const float* w, bool carry, int64_t L, int64_t n) {
    // Gather offsets are 32-bit: 255 * L + n must fit.
    ORVO_DEBUG_ASSERT(L >= n && L <= (int64_t(1) << 31) / 256 - 1);
    int64_t j = simdAvx2Ok(simdPath()) ? bestMatchUpdate8Avx2(a, b, x, y, t, s, v, w, carry, L, n) : 0;
    for (; j < n; ++j) {
        // Uses b[j] and y[j] before carry replaces them. With L = 100, y[j] = 3 and j = 5 the
        // weight is w[305]; a[j] = b[j] = 0.5 makes the score 1.25 times it.
        const float score = (a[j] * b[j] + 1.0f) * w[y[j] * L + j];
        // The strict comparison keeps s[j] on a tie, and also when the score is NaN; t[j] then
        // comes from the x row.
        if (s[j] < score) {
            s[j] = score;
            t[j] = v[y[j] * L + j];
        } else {
            t[j] = v[x[j] * L + j];
        }
        // Must come last: the score and the v lookup above still need the old b[j] and y[j].
        if (carry) {
            b[j] = a[j];
            y[j] = x[j];
        }
    }
}

}  // namespace orvo
