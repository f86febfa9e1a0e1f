#pragma once
// The synthetic content of both benchmarks: a 389 x 389 pseudo-random tile repeated over
// the whole image, with independent content in each plane.
#include <cstdint>

namespace orvo {

class Image;

constexpr int64_t kTestTileSize = 389;

// Fills the three planes of an allocated image from the process-wide test-content
// generator, which keeps running: later calls give other content. The image's content
// stamp is marked unknown.
void synthesizeTestImage(Image& image);

// Side of the still-image benchmark's noise-profile crop for an image side: 256 from 514
// up, else half of it.
int64_t profileCropSide(int64_t side);

}  // namespace orvo
