#pragma once
// The CPU object of the repeated-pattern stages: the plane size, the worker's scratch stack,
// and per block scale the normalisation planes that turn an overlap-add of tent-weighted
// blocks back into an average. Besides the object this holds the overlap-add of matched
// blocks and the local RMS of a plane; the block matching, the analysis and removal and the
// filter are in block_candidate_matching.h, repeated_pattern_analysis.h and
// repeated_pattern_filter.h.
//
// Block grid of a scale (N = blockSize, step s = N / 2): nx = ceil(w / s) by ny = ceil(h / s)
// blocks numbered row by row; block (X, Y) is anchored at x0 = min(X s, w - s),
// y0 = min(Y s, h - s) and covers the N x N samples from (x0 - N/4, y0 - N/4). A scale is
// usable only on planes of at least s x s samples (patternScaleFits); on smaller planes its
// normalisation planes stay empty and the stages skip it.
//
// Match lists hold (dx, dy) pairs of signed bytes, dx first.
#include <cstdint>

#include "image/plane_buffer.h"
#include "temporal/pattern_scale_params.h"
#include "temporal/stack_push_holder.h"

namespace orvo {

class TerminateNotifier;
struct GrowingMemoryStack;

struct PatternStageCpu {
    TerminateNotifier* terminateNotifier;  // not owned; asked between the filter's steps
    int64_t width;                         // -1 until the first sizing
    int64_t height;
    GrowingMemoryStack* stack;     // source of all scratch memory; not owned
    StackPushHolder* pushes;       // owned; the normalisation planes' frames
    PlaneBuffer normPlane[2];        // 1 / overlap-added weights of all blocks of the scale
    PlaneBuffer scaledNormPlane[2];  // normPlane * sectorMatchCount / ringMatchCount
};

struct PatternBlockGrid {
    int64_t n;       // N
    int64_t step;    // s = N / 2
    int64_t nx, ny;  // blocks per row and per column
    int64_t count;   // nx * ny
};

PatternBlockGrid patternBlockGrid(const PatternScaleParams& p, int64_t width, int64_t height);
// Whether a w x h plane is large enough for the scale's blocks (both sides at least N / 2).
bool patternScaleFits(const PatternScaleParams& p, int64_t width, int64_t height);
inline int64_t patternBlockX0(const PatternBlockGrid& g, int64_t X, int64_t width) {
    const int64_t x = X * g.step;
    return x < width - g.step ? x : width - g.step;
}

// Sample (x, y) of a float or an 8-bit plane (x, y may lie in the border).
inline float* planeFloatAt(const PlaneBuffer& p, int64_t x, int64_t y) {
    return reinterpret_cast<float*>(p.origin + y * p.stride + x * 4);
}
inline uint8_t* planeByteAt(const PlaneBuffer& p, int64_t x, int64_t y) { return p.origin + y * p.stride + x; }

void initPatternStage(PatternStageCpu& stage, int64_t width, int64_t height, GrowingMemoryStack& stack);
// Nothing when the size is unchanged; otherwise resetPatternStage and the planes of the new
// size. Negative sizes are a fatal check.
void resizePatternStage(PatternStageCpu& stage, int64_t width, int64_t height);
// Clears the planes and pops the frames they were pushed in (a fresh holder remains).
void resetPatternStage(PatternStageCpu& stage);
// resetPatternStage and the holder freed: the stage is unusable afterwards.
void releaseScratchBlocks(PatternStageCpu& stage);

// Releases the stage when the scope ends, also when an exception passes.
class ScopedPatternStage {
public:
    ScopedPatternStage(int64_t width, int64_t height, GrowingMemoryStack& stack) {
        initPatternStage(stage_, width, height, stack);
    }
    ~ScopedPatternStage() { releaseScratchBlocks(stage_); }
    ScopedPatternStage(const ScopedPatternStage&) = delete;
    ScopedPatternStage& operator=(const ScopedPatternStage&) = delete;
    PatternStageCpu& operator*() { return stage_; }
    PatternStageCpu* operator->() { return &stage_; }

private:
    PatternStageCpu stage_;
};

// dst = normalised overlap-add over the grid of p: every block b with weight x (weights[b],
// or 1 without weights; skipped when 0) adds x * tent * the src blocks displaced by the first
// count entries of lists[b]; then the image area is multiplied by norm. src must have its
// borders filled with N/4 and every listed offset must keep the displaced block inside
// src's border (checked in debug builds). dst's borders keep the unnormalised sums.
void accumulateMatchedBlocks(PatternStageCpu& stage, const PlaneBuffer& src, PlaneBuffer& dst,
                             const PlaneBuffer& norm, const int8_t* const* lists, int64_t count,
                             const float* weights, const PatternScaleParams& p);

// dst = sqrt(mean of src^2 over the (2r + 1)^2 window), samples outside the plane counting
// as 0; packed planes of the stage's size; src and dst distinct; r >= 1.
void localRmsPlane(PatternStageCpu& stage, const float* src, float* dst, int64_t r);

}  // namespace orvo
