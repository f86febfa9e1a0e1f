/*
 * Adds overlapping, tent-weighted blocks into float planes and normalises the sums with weights
 * computed in advance. Setting a stage's size builds two norm planes for each block scale that
 * fits, in memory pushed on the stage's stack; accumulating matched blocks then multiplies by the
 * norm plane the caller passes. A stage must be initialised first, and a change of size drops the
 * old planes before building new ones. The local RMS uses only the stage's size and stack.
 */
#include "temporal/pattern_stage_cpu.h"

#include <cstring>

#include "filter/angle_line_table.h"
#include "filter/plane_box_mean.h"
#include "runtime/fatal_error.h"
#include "runtime/float_array_ops.h"
#include "runtime/memory_stack.h"
#include "temporal/sad_filter_statics.h"

namespace orvo {

namespace {

constexpr uint32_t kTagNormPlanes = 0x153B11DB;
constexpr uint32_t kTagRmsScratch = 0x268133E;

// Positions are the block's top-left corner and may be negative, as far as the plane's border
// reaches.
void accumulateBlockAt(const PatternScaleParams& p, const SearchOffsets& m, const PlaneBuffer& src,
                       int64_t sx, int64_t sy, PlaneBuffer& dst, int64_t x, int64_t y, float k) {
    p.accumulateKernel(planeFloatAt(src, sx, sy), src.stride, planeFloatAt(dst, x, y), dst.stride, m.tentWindow, k);
}

// Every block adds N * its tent to the plane. On grids of 6 x 6 blocks or more only the 25
// blocks of the bottom-right corner are added directly: a cell's sum depends only on whether
// its row (column) is the first, an inner one or one of the last four, so every other cell
// is a copy of a corner cell that still holds its direct sum when it is read.
void accumulateBlockWeights(PlaneBuffer& plane, const PatternScaleParams& p, const SearchOffsets& m,
                            const PatternBlockGrid& g, int64_t w, int64_t h) {
    // A view of the constant window as a plane; only origin and stride are set, because it is read
    // at (0, 0) alone. The stride is in bytes, 4 for each of the N floats in a row.
    PlaneBuffer window{};
    window.origin = reinterpret_cast<uint8_t*>(m.constantWindow);
    window.stride = 4 * g.n;
    const int64_t q = g.n / 4;
    auto direct = [&](int64_t X, int64_t Y) {
        const int64_t x0 = patternBlockX0(g, X, w);
        const int64_t y0 = patternBlockX0(g, Y, h);
        accumulateBlockAt(p, m, window, 0, 0, plane, x0 - q, y0 - q, 1.0f);
    };
    if (g.nx < 6 || g.ny < 6) {
        for (int64_t Y = 0; Y < g.ny; ++Y)
            for (int64_t X = 0; X < g.nx; ++X) direct(X, Y);
        return;
    }
    for (int64_t Y = g.ny - 5; Y < g.ny; ++Y)
        for (int64_t X = g.nx - 5; X < g.nx; ++X) direct(X, Y);
    // Row n - 5 is the first row added directly, so it lacks the block before it just as row 0
    // does and can stand in for it. Row n - 4 has both neighbours, like any inner row. With n =
    // 10, row 0 copies row 5, rows 1 to 5 copy row 6, and rows 6 to 9 keep their own index.
    // Columns follow the same rule.
    auto sourceOf = [](int64_t r, int64_t n) { return r == 0 ? n - 5 : (r <= n - 5 ? n - 4 : r); };
    auto copyCell = [&](int64_t r, int64_t c) {
        const int64_t sr = sourceOf(r, g.ny), sc = sourceOf(c, g.nx);
        const uint8_t* from = reinterpret_cast<const uint8_t*>(
            planeFloatAt(plane, patternBlockX0(g, sc, w), patternBlockX0(g, sr, h)));
        uint8_t* to = reinterpret_cast<uint8_t*>(planeFloatAt(plane, patternBlockX0(g, c, w), patternBlockX0(g, r, h)));
        p.copyCellKernel(from, plane.stride, to, plane.stride);
    };
    // Cell (0, 0) reads corner cell (ny - 5, nx - 5), which this loop overwrites only in its last
    // step, so the ascending order matters.
    for (int64_t r = 0; r <= g.ny - 5; ++r)
        for (int64_t c = 0; c <= g.nx - 5; ++c) copyCell(r, c);
    // Column by column: the moved last row overlaps the row before it, so a source column
    // must be read in all four rows before it is overwritten.
    for (int64_t c = 0; c <= g.nx - 5; ++c)
        for (int64_t r = g.ny - 4; r < g.ny; ++r) copyCell(r, c);
    // Row 0 reads row ny - 5, which is replaced in the last pass, so the rows must ascend here
    // too.
    for (int64_t r = 0; r <= g.ny - 5; ++r)
        for (int64_t c = g.nx - 4; c < g.nx; ++c) copyCell(r, c);
}

void buildNormPlanes(PatternStageCpu& stage, int k) {
    const PatternScaleParams& p = patternScaleParams[k];
    const int64_t w = stage.width, h = stage.height;
    // A scale too large for the image gets no planes, and they stay as the reset left them.
    if (!patternScaleFits(p, w, h)) return;
    const OrientedSearchOffsets& m = *sadFilterStatics().sets[p.scaleIndex];
    PlaneBuffer& norm = stage.normPlane[k];
    PlaneBuffer& scaled = stage.scaledNormPlane[k];
    // Edge blocks start N/4 before the image and are written in full, so the planes need a border
    // of that width.
    const int64_t q = p.blockSize / 4;
    initPlaneGeometry(&norm, w, h, q, 4, 32);
    initPlaneGeometry(&scaled, w, h, q, 4, 32);
    uint8_t* a = nullptr;
    uint8_t* b = nullptr;
    // Pushed through the stage's own holder, not a scoped one, so the memory outlives this call
    // until the next reset.
    pushBlocks(*stage.pushes, kTagNormPlanes, {{a, norm.byteSize}, {b, scaled.byteSize}});
    attachPlaneMemory(&norm, a);
    attachPlaneMemory(&scaled, b);
    std::memset(norm.memory, 0, static_cast<size_t>(norm.byteSize));
    accumulateBlockWeights(norm, p, m, patternBlockGrid(p, w, h), w, h);
    // Both table rows have equal match counts, so the ratio is currently 1.
    const float ratio = static_cast<float>(p.sectorMatchCount) / static_cast<float>(p.ringMatchCount);
    for (int64_t y = 0; y < h; ++y) {
        float* row = planeFloatAt(norm, 0, y);
        // Turns the summed weights into factors, so that normalising later is a multiplication.
        // Only image rows are converted; the border keeps raw sums.
        reciprocalOffsetArray(row, row, 0.0f, w);
        scaleArray(row, planeFloatAt(scaled, 0, y), ratio, w);
    }
}

void clearPlanes(PatternStageCpu& stage) {
    for (int k = 0; k < 2; ++k) {
        clearPlaneBuffer(&stage.normPlane[k]);
        clearPlaneBuffer(&stage.scaledNormPlane[k]);
    }
}

}  // namespace

// Cells are half a block apart and rounded up, so a partial cell at the end still counts: width
// 100 with N = 16 gives a step of 8 and 13 columns.
PatternBlockGrid patternBlockGrid(const PatternScaleParams& p, int64_t width, int64_t height) {
    PatternBlockGrid g;
    g.n = p.blockSize;
    g.step = p.blockSize / 2;
    g.nx = (width + g.step - 1) / g.step;
    g.ny = (height + g.step - 1) / g.step;
    g.count = g.nx * g.ny;
    return g;
}

// At least one whole N/2 cell must fit in each direction, so N = 16 needs 8 x 8 samples.
bool patternScaleFits(const PatternScaleParams& p, int64_t width, int64_t height) {
    return width >= p.blockSize / 2 && height >= p.blockSize / 2;
}

void initPatternStage(PatternStageCpu& stage, int64_t width, int64_t height, GrowingMemoryStack& stack) {
    stage.terminateNotifier = nullptr;
    // A size of -1 cannot equal any size the resize accepts, so the first call builds the planes
    // even for 0 x 0.
    stage.width = -1;
    stage.height = -1;
    stage.stack = &stack;
    // Must exist before the resize, whose reset pops and deletes the current holder.
    stage.pushes = new StackPushHolder{&stack, 0};
    clearPlanes(stage);
    resizePatternStage(stage, width, height);
}

void resizePatternStage(PatternStageCpu& stage, int64_t width, int64_t height) {
    if (width == stage.width && height == stage.height) return;
    ORVO_CHECK(width >= 0 && height >= 0 && width < (int64_t(1) << 28) && height < (int64_t(1) << 28),
               0x153B11D0u, static_cast<uint64_t>(width));
    // Has to precede the builds, since it clears the planes and pops the memory behind them.
    resetPatternStage(stage);
    stage.width = width;
    stage.height = height;
    buildNormPlanes(stage, 0);
    buildNormPlanes(stage, 1);
}

// Clears the planes before popping, so that none still refers to memory given back, and leaves a
// fresh, empty holder ready for new pushes.
void resetPatternStage(PatternStageCpu& stage) {
    clearPlanes(stage);
    popPushedBlocks(*stage.pushes);
    delete stage.pushes;
    stage.pushes = new StackPushHolder{stage.stack, 0};
}

void releaseScratchBlocks(PatternStageCpu& stage) {
    // A null holder means the stage is already released, so a second call does nothing.
    if (stage.pushes == nullptr) return;
    resetPatternStage(stage);
    // The reset has just installed a new empty holder, which must be deleted too; setting it to
    // null marks the stage as released.
    popPushedBlocks(*stage.pushes);
    delete stage.pushes;
    stage.pushes = nullptr;
}

void accumulateMatchedBlocks(PatternStageCpu& stage, const PlaneBuffer& src, PlaneBuffer& dst,
                             const PlaneBuffer& norm, const int8_t* const* lists, int64_t count,
                             const float* weights, const PatternScaleParams& p) {
    const int64_t w = stage.width, h = stage.height;
    const int64_t q = p.blockSize / 4;
    ORVO_CHECK(patternScaleFits(p, w, h) && src.width == w && src.height == h && dst.width == w &&
                   dst.height == h && src.border >= q && dst.border >= q && norm.origin != nullptr,
               0x153B11D1u, static_cast<uint64_t>(p.blockSize));
    const SearchOffsets& m = *sadFilterStatics().sets[p.scaleIndex];
    // Clears the borders as well, because edge blocks add into them.
    std::memset(dst.memory, 0, static_cast<size_t>(dst.byteSize));
    const PatternBlockGrid g = patternBlockGrid(p, w, h);
    for (int64_t Y = 0, b = 0; Y < g.ny; ++Y) {
        const int64_t y0 = patternBlockX0(g, Y, h);
        for (int64_t X = 0; X < g.nx; ++X, ++b) {
            // The stage's norm planes assume weight 1 for every block, so smaller weights scale
            // the output down instead of being averaged out.
            const float x = weights != nullptr ? weights[b] : 1.0f;
            if (count <= 0 || x == 0.0f) continue;
            const int64_t x0 = patternBlockX0(g, X, w);
            const int8_t* list = lists[b];
            for (int64_t i = 0; i < count; ++i) {
                const int64_t dx = list[2 * i], dy = list[2 * i + 1];
                ORVO_DEBUG_ASSERT(x0 - q + dx >= -src.border && x0 - q + dx + p.blockSize <= w + src.border &&
                                  y0 - q + dy >= -src.border && y0 - q + dy + p.blockSize <= h + src.border);
                // Only the source moves with the offset; all matches of a block land on the
                // block's own position. The lists must keep each source block within the border of
                // src.
                accumulateBlockAt(p, m, src, x0 - q + dx, y0 - q + dy, dst, x0 - q, y0 - q, x);
            }
        }
    }
    // Only image rows are normalised; the border of dst keeps partial sums.
    for (int64_t y = 0; y < h; ++y) {
        float* row = planeFloatAt(dst, 0, y);
        multiplyArrays(row, planeFloatAt(norm, 0, y), row, w);
    }
}

void localRmsPlane(PatternStageCpu& stage, const float* src, float* dst, int64_t r) {
    const int64_t w = stage.width, h = stage.height;
    ORVO_CHECK(src != dst && r >= 1, 0x268133Eu, static_cast<uint64_t>(r));
    ScopedStackPushes scratch(*stage.stack);
    float* tmp = nullptr;
    scratch.push(kTagRmsScratch, {{tmp, w * h * 4}});
    AngleLineTable geometry;
    initAxisTable(geometry, w, h, false);
    float* out = dst;
    boxRmsPlane(geometry, src, &out, &tmp, 1.0f, r, true);
    // The filter receives both pointers by address and may leave its result in the scratch buffer,
    // so the result is copied out before scratch ends.
    if (out != dst) std::memcpy(dst, out, static_cast<size_t>(w * h) * sizeof(float));
}

}  // namespace orvo
