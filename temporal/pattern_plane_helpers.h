#pragma once
// Plane preparations shared by the repeated-pattern analysis and filter: the 8-bit stretch
// of a float plane and the guide's sum with its 3 x 3 box mean.
#include <cstdint>

#include "image/plane_buffer.h"

namespace orvo {

struct PatternStageCpu;

// The image rows of the 8-bit plane q = (f - min) * 255 / (max - min) rounded and clamped,
// from the packed w x h float plane f (q's size); a constant plane gives 128 everywhere
// (borders included).
void stretchPlaneToBytes(const float* f, PlaneBuffer& q);

// dst = src + its 3 x 3 box mean with zero padding, over packed planes of the stage's size;
// tmp is scratch of the same size. src, dst and tmp are distinct.
void addBoxMean3x3(PatternStageCpu& stage, const float* src, float* dst, float* tmp);

}  // namespace orvo
