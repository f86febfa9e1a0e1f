/*
 * Turns a direction into tables for walking a plane along parallel digital lines. One displacement
 * pattern is computed for the direction, every line is that pattern shifted by whole rows or
 * columns, and the run of steps inside the plane is stored per line. Directions close to an axis
 * return early with a flag and no lines.
 */
#include "filter/angle_line_table.h"

#include <cmath>

#include "runtime/fatal_error.h"

namespace orvo {

void initAngleLineTable(AngleLineTable& table, int64_t w, int64_t h, float angle) {
    table.width = 0;
    table.height = 0;
    table.angle = 0.0f;
    buildAngleLineTable(table, w, h, angle);
}

void buildAngleLineTable(AngleLineTable& table, int64_t w, int64_t h, float angle) {
    ORVO_CHECK(w >= 1 && h >= 1 && w <= INT32_MAX && h <= INT32_MAX && w * h <= INT32_MAX,
               0x2E41A7C3u, static_cast<uint64_t>(w * h));
    table.width = w;
    table.height = h;
    table.angle = angle;
    // Cleared before the early returns, so that a table rebuilt for an axis direction does not
    // keep its old line counts.
    table.lineLength = 0;
    table.lineCount = 0;
    table.shallow = 0;
    if (std::fabs(angle) < 0.01f) {
        table.horizontal = 1;
        table.vertical = 0;
        return;
    }
    table.horizontal = 0;
    if (std::fabs(angle - 1.5707964f) < 0.01f) {
        table.vertical = 1;
        return;
    }
    table.vertical = 0;

    // Angles past pi/2 are folded to pi - angle and the mirroring is put back in the step offsets.
    // For example, 2.6 becomes about 0.54, which is shallow with t about 0.60.
    const bool mirrored = angle > 1.5707964f;
    const float a = mirrored ? 3.1415927f - angle : angle;
    const bool shallow = static_cast<double>(a) <= 0.7853981633974483;
    const int64_t L = shallow ? w : h;
    const int64_t M = shallow ? h : w;
    const float t = shallow ? static_cast<float>(std::tan(static_cast<double>(a)))
                            : static_cast<float>(std::tan(static_cast<double>(1.5707964f - a)));
    ORVO_CHECK_MSG(L <= kMaxLineSteps, "AngleLineTable: line longer than 512 steps", 0x2E41A7C4u,
                   static_cast<uint64_t>(L));

    // Row (shallow) or column (steep) displacement of each step from the line's start.
    int32_t v[kMaxLineSteps];
    // With t = 0.5 the first four steps are displaced by 0, 1, 1 and 2.
    for (int64_t i = 0; i < L; ++i)
        v[i] = static_cast<int32_t>(std::lrintf(static_cast<float>(i) * t + 0.26f));
    // Lines must also start up to d before the plane to reach its far corner: M = 3 and d = 2 give
    // starts e = -2 to 2, five lines.
    const int64_t d = v[L - 1];
    ORVO_CHECK_MSG(M + d <= kMaxLines, "AngleLineTable: more than 1,024 lines", 0x2E41A7C5u,
                   static_cast<uint64_t>(M + d));

    table.lineLength = L;
    table.lineCount = M + d;
    table.shallow = shallow ? 1 : 0;

    // v is non-decreasing, so the in-plane steps of each line are one run: first is the
    // first step with e + v[s] >= 0, last the last step with e + v[s] < M.
    int64_t first = 0;
    int64_t last = L - 1;
    for (int64_t j = 0; j < M + d; ++j) {
        const int64_t e = j - d;
        while (first < L && e + v[first] < 0) ++first;
        while (last >= 0 && e + v[last] >= M) --last;
        // first only decreases-as-e-grows and last only grows: move them the other way too.
        while (first > 0 && e + v[first - 1] >= 0) --first;
        while (last + 1 < L && e + v[last + 1] < M) ++last;
        AngleLine& line = table.lines[j];
        line.start = static_cast<int32_t>(shallow ? e * w : e);
        line.first = static_cast<int32_t>(first);
        line.count = static_cast<int32_t>(last >= first ? last - first + 1 : 0);
    }

    for (int64_t s = 0; s < L; ++s) {
        int64_t off;
        // Mirrored lines run the advancing coordinate backwards: with w = 10, v = 2 and s = 3 the
        // offset is 26, which is row 2, column 6.
        if (shallow) off = mirrored ? w * (v[s] + 1) - 1 - s : w * v[s] + s;
        else off = mirrored ? w * (h - 1 - s) + v[s] : w * s + v[s];
        table.stepOffsets[s] = static_cast<int32_t>(off);
    }
}

void destroyAngleLineTable(AngleLineTable& table) { (void)table; }

// The stepOffsets and lines arrays are not written, so such a table must not be walked line by
// line.
void initAxisTable(AngleLineTable& table, int64_t w, int64_t h, bool vertical) {
    table.width = w;
    table.height = h;
    table.angle = vertical ? 1.5707964f : 0.0f;
    table.horizontal = vertical ? 0 : 1;
    table.vertical = vertical ? 1 : 0;
    table.lineLength = 0;
    table.lineCount = 0;
    table.shallow = 0;
}

}  // namespace orvo
