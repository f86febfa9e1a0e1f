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
    const float fixed = 1.0f / static_cast<float>(2 * r + 1);

    for (int64_t j = 0; j < table.lineCount; ++j) {
        const AngleLine& line = table.lines[j];
        const int64_t u = line.count;
        if (u <= 0) continue;
        const int32_t* offs = table.stepOffsets + line.first;
        const int64_t base = line.start;
        float sum = 0.0f;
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
