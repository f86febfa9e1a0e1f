#include "bench/still_filter_calls.h"

namespace orvo {

// The profile build and the still-image render join the build with the filter engine's
// stages; until then both fail, so that no combination can show a speed.
bool buildTestProfile(FilterEngine&, const Image&) { return false; }

bool renderTestImage(FilterEngine&, const Image&, Image&, int32_t) { return false; }

const char* missingStillFilterStage() { return "the noise-profile build and the still-image render"; }

}  // namespace orvo
