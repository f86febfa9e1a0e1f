#pragma once
// The repeated-pattern analysis of one band during the noise analysis: up to five patterns,
// each 24 displacements and a score, found one after another on the guide plane and stored
// in the band's pattern words, then the band's two self-similarity measures per block scale
// with the patterns removed.
#include <cstdint>

namespace orvo {

struct NoiseParameters;
struct PatternScaleParams;
struct PatternStageCpu;

// How a w x h band is analysed: not at all (a side below 28), as its 3 x 3 tiling (a side
// below 89) or as it is, and the score a pass must reach.
struct PatternAnalysisLayout {
    bool analysed;
    bool tiled;
    int64_t width, height;  // of the analysed plane
    float threshold;
};
PatternAnalysisLayout patternAnalysisLayout(int64_t w, int64_t h);

// Fills patternScores[b], patternOffsets[b] and patternMeasures[.][b] of words from the
// packed w x h band and guide (not modified). A side below 28 writes nothing; planes with a
// side below 89 are analysed as their 3 x 3 tiling (score threshold 0.15, else 0.1), and the
// stage keeps that size. Passes stop at the first score below the threshold or above the
// previous pass's (that pass's score becomes 0).
void analyzeRepeatedPattern(PatternStageCpu& stage, const float* band, const float* guide, int64_t w, int64_t h,
                            int64_t b, NoiseParameters& words);

// The lower and upper self-similarity measures of one block scale: quantiles (medianLevel,
// upperLevel) over the 8 x 8 cells of the ratio of the mean of the worstCount largest SADs
// to the mean of the best ringMatchCount - 1, measured on the band averaged along its best
// direction sector. Packed planes of the stage's size (at least N/2 on each side).
void measureSelfSimilarity(PatternStageCpu& stage, const float* band, const float* guide, float* lowOut,
                           float* highOut, const PatternScaleParams& p);

}  // namespace orvo
