#pragma once
// Removal of a repeated pattern from a plane: the plane minus its mean shifted by the
// pattern's displacements, kept only where the surrounding content is not much stronger
// than the estimate itself. Packed float planes of the stage's size.
#include <cstdint>

namespace orvo {

struct NoiseParameters;
struct PatternStageCpu;

// Largest |dx| or |dy| of a pattern displacement.
constexpr int64_t kPatternReach = 24;

// dst = src - the attenuated mean of src shifted by the count (dx, dy) byte pairs; acc (when
// given) += the part removed. Near the edges the mean runs over the shifted samples inside
// the plane. src and dst distinct; offsets beyond +-24 are a fatal check.
void removePatternPass(PatternStageCpu& stage, const float* src, float* dst, float* acc, const int8_t* offsets,
                       int64_t count);

// Applies the stored passes of band b (while patternScores[b][p] > 0, at most eight),
// alternating between scratch and dst; the result is in dst and acc (when given) receives
// the sum of the parts removed. src may be dst; scratch must be neither.
void removeRepeatedPattern(PatternStageCpu& stage, const float* src, float* dst, int64_t b, float* acc,
                           float* scratch, const NoiseParameters& words);

}  // namespace orvo
