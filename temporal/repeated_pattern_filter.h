#pragma once
// The repeated-pattern filter of one band: at each block scale, every block is averaged with
// its best displaced copies along its best direction sector; blocks of that average whose
// best matches are far better than most displacements get a weight (confirmed by their
// neighbourhood), and a weighted second average of them is subtracted from the band, twice
// per scale. The thresholds lie between the band's two self-similarity measures that the
// analysis stored. Packed float planes of the stage's size.
#include <cstdint>

#include "image/plane_buffer.h"

namespace orvo {

struct NoiseParameters;
struct PatternScaleParams;
struct PatternStageCpu;

// output = (1 - beta) input + beta (input with its weighted self-similar component
// removed); output may be input. A band the analysis did not reach (patternScores[b][0] < 0)
// is copied. A stop request of the stage's notifier leaves output unwritten. Scales whose
// blocks do not fit the plane are skipped.
void filterRepeatedPattern(PatternStageCpu& stage, const float* input, const float* guide, float* output, int64_t b,
                           const NoiseParameters& words, float a, float beta);

// One ring match list (ringMatchCount - 1 best offsets, then (0, 0)) and one weight per
// block of the scale's grid from the 8-bit plane r (its borders filled here): the weight
// maps the worst-to-best match ratio, divided by aPrime, from [lo, hi] onto [0, 1] (0 for
// every block when lo = hi; 1 when aPrime <= 0, the limit of the ratio growing without
// bound), then is confirmed by the neighbourhood when neighbourLevel > 0.
void computeMatchWeights(PatternStageCpu& stage, PlaneBuffer& r, int8_t* const* lists, float* weights,
                         const int32_t* sectors, float lo, float hi, float aPrime, const PatternScaleParams& p);

}  // namespace orvo
