#pragma once
// A filter engine with the still-image defaults and a noise profile measured from a flat
// patch with Gaussian noise, as the still benchmark sets one up; and helpers that move
// test planes into and out of images.
#include <cstdint>
#include <vector>

#include "filter/channel_params.h"
#include "filter/filter_engine.h"
#include "filter/filter_settings.h"
#include "filter/profile_record.h"
#include "filter/render_test_images.h"
#include "image/image.h"

namespace orvo::test {

class RenderFixture {
public:
    RenderFixture();
    ~RenderFixture();
    RenderFixture(const RenderFixture&) = delete;
    RenderFixture& operator=(const RenderFixture&) = delete;

    // Measures the profile from a 256 x 256 patch of gray 128 with noise of sigma.
    void buildProfile(float sigma);

    // Runs renderImage with count worker threads (the pass uses count - 1 job threads).
    bool render(const Image& input, Image& output, int32_t outputType, int64_t workers);

    FilterSettings settings;
    ProfileRecordHolder profile;
    FilterEngine engine;

private:
    int64_t savedWorkers_;
    bool ownsGpuSide_ = false;
};

// An 8-bit (type 0) or float (type 2) three-plane image from planes (one per channel, or
// one plane for a single-plane image).
void fillImage(Image& image, const std::vector<Plane>& planes, int64_t w, int64_t h, int32_t sampleType,
               bool singlePlane = false);
// Plane c of an image as floats on the 8-bit scale.
Plane planeOf(const Image& image, int c);

}  // namespace orvo::test
