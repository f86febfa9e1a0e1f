#pragma once
// The filter-engine operations of the still-image benchmark: building the noise profile
// from the crop of the test image, and one render of the test image.
#include <cstdint>

namespace orvo {

class FilterEngine;
class Image;

// The engine's noise profile from the sample (brightness table reset and seeded); false
// when it could not be built.
bool buildTestProfile(FilterEngine& engine, const Image& sample);
// One filtration of input into output with samples of outputType; false when it failed.
bool renderTestImage(FilterEngine& engine, const Image& input, Image& output, int32_t outputType);

// Names the filter stage that this build lacks (every render then fails), null when the
// build has all of them.
const char* missingStillFilterStage();

}  // namespace orvo
