#pragma once
// Building the engine's noise profile from a sample of noisy image content.
//
// The sample's three planes as stored and the same planes after the profile's colour
// transform are analysed in parallel on the engine's job threads (at most
// analysisThreadCount at once); then the tile deviations of the first three planes are
// measured, and the new profile block, a compressed copy of the sample and a few summary
// values are stored in the engine's profile record. The profile depends only on the
// sample: not on the thread count or on scheduling.
#include <cstdint>

namespace orvo {

class FilterEngine;
class Image;
struct ProfileRecord;

// Returns true when the profile was built. false, with the record unchanged, for an
// empty sample or one too small to measure the finest band; false after all six analyses
// when the engine was asked to stop (the previous profile, brightness table and sample
// copy stay; the detail factors are reset on this path as well). With resetBrightness
// the brightness table is reset and seeded from the sample.
bool buildNoiseProfile(FilterEngine& engine, const Image& sample, bool resetBrightness);

// Replaces the record's stored sample copy: the sample as 8-bit planes, each coded with
// the delta range coder.
void storeSampleCopy(ProfileRecord& record, const Image& sample);

// How many of the sizes 16, 32, 64, 128, 256 the shorter side of a w x h sample reaches.
int32_t sizeClass(int64_t w, int64_t h);

}  // namespace orvo
