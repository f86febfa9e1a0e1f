/*
 * Averages samples along the lines of a table with a running sum, so the cost per sample does not
 * grow with the radius. Radius zero and axis-aligned tables leave early through a copy or the row
 * and column drivers; oblique tables are walked line by line. Each sample is reached as line start
 * plus a step offset, and both the grouped and the single-line loop write the output, then add the
 * entering sample, then subtract the leaving one.
 */
#include "filter/line_box_mean.h"

#include <algorithm>
#include <cstring>

#include "filter/box_mean_drivers.h"
#include "runtime/fatal_error.h"

namespace orvo {

void lineBoxMean(const AngleLineTable& table, const float* src, float* dst, int64_t r,
                 bool zeroPad) {
    const int64_t n = table.width * table.height;
    ORVO_CHECK(r >= 0, 0x4B1E2D01u, static_cast<uint64_t>(r));
    if (r == 0) {
        std::memcpy(dst, src, static_cast<size_t>(n) * sizeof(float));
        return;
    }
    if (table.horizontal) return boxMeanRows(table, src, dst, r, zeroPad);
    if (table.vertical) return boxMeanColumns(table, src, dst, r, zeroPad);

    // Reciprocals of the window sizes that occur: a window holds at most min(2r + 1, line
    // length) samples, and a line has at most kMaxLineSteps.
    const int64_t maxTerms = std::min<int64_t>(2 * r + 1, table.lineLength);
    float recip[kMaxLineSteps + 1];
    for (int64_t k = 1; k <= maxTerms; ++k) recip[k] = 1.0f / static_cast<float>(k);
    // With zeroPad the divisor stays 2r + 1 even where the window is cut by a line end, so missing
    // samples count as zeros and means fall off there.
    const float fixed = 1.0f / static_cast<float>(2 * r + 1);

    for (int64_t j = 0; j < table.lineCount; ++j) {
        const AngleLine& line = table.lines[j];
        const int64_t u = line.count;
        if (u <= 0) continue;
        // Four lines of one length and first step (the lines that cross the plane whole
        // share both) go side by side: a line's running sum is a chain of dependent
        // additions, and four chains overlap. Each line still takes exactly its own
        // operations in its own order.
        if (j + 4 <= table.lineCount && table.lines[j + 1].count == u && table.lines[j + 2].count == u &&
            table.lines[j + 3].count == u && table.lines[j + 1].first == line.first &&
            table.lines[j + 2].first == line.first && table.lines[j + 3].first == line.first) {
            // An equal first means the same run of step offsets, so one offset serves all four
            // lines and only their starts differ.
            const int32_t* offs = table.stepOffsets + line.first;
            const float* s0 = src + line.start;
            const float* s1 = src + table.lines[j + 1].start;
            const float* s2 = src + table.lines[j + 2].start;
            const float* s3 = src + table.lines[j + 3].start;
            float* d0 = dst + line.start;
            float* d1 = dst + table.lines[j + 1].start;
            float* d2 = dst + table.lines[j + 2].start;
            float* d3 = dst + table.lines[j + 3].start;
            float m0 = 0.0f, m1 = 0.0f, m2 = 0.0f, m3 = 0.0f;
            // Primes the sums with the window of position 0, clipped to the line: for u = 5 and r
            // = 2, samples 0, 1 and 2.
            for (int64_t k = 0; k <= std::min(u - 1, r); ++k) {
                const int32_t o = offs[k];
                m0 += s0[o];
                m1 += s1[o];
                m2 += s2[o];
                m3 += s3[o];
            }
            for (int64_t p = 0; p < u; ++p) {
                const int64_t lo = std::max<int64_t>(0, p - r);
                const int64_t hi = std::min(u - 1, p + r);
                // For u = 5 and r = 2, position 0 covers 3 samples and is scaled by 1/3, or by 1/5
                // with zeroPad.
                const float scale = zeroPad ? fixed : recip[hi - lo + 1];
                const int32_t o = offs[p];
                d0[o] = m0 * scale;
                d1[o] = m1 * scale;
                d2[o] = m2 * scale;
                d3[o] = m3 * scale;
                if (p + r + 1 < u) {
                    const int32_t oi = offs[p + r + 1];
                    m0 += s0[oi];
                    m1 += s1[oi];
                    m2 += s2[oi];
                    m3 += s3[oi];
                }
                // The leaving sample is read after its output position was written, so src and dst
                // must not overlap.
                if (p - r >= 0) {
                    const int32_t oo = offs[p - r];
                    m0 -= s0[oo];
                    m1 -= s1[oo];
                    m2 -= s2[oo];
                    m3 -= s3[oo];
                }
            }
            // The loop's own increment supplies the fourth step.
            j += 3;
            continue;
        }
        const int32_t* offs = table.stepOffsets + line.first;
        const int64_t base = line.start;
        float sum = 0.0f;
        // Keep this path's arithmetic order matched to the grouped one, since float rounding
        // depends on it.
        for (int64_t k = 0; k <= std::min(u - 1, r); ++k) sum += src[base + offs[k]];
        for (int64_t p = 0; p < u; ++p) {
            const int64_t lo = std::max<int64_t>(0, p - r);
            const int64_t hi = std::min(u - 1, p + r);
            dst[base + offs[p]] = sum * (zeroPad ? fixed : recip[hi - lo + 1]);
            if (p + r + 1 < u) sum += src[base + offs[p + r + 1]];
            if (p - r >= 0) sum -= src[base + offs[p - r]];
        }
    }
}

}  // namespace orvo
