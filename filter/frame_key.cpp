/*
 * Fills a frame key for a still image or a video run, resetting it first and then storing
 * geometry, caller values and content stamps.
 */
#include "filter/frame_key.h"

#include "image/image.h"
#include "runtime/fatal_error.h"

namespace orvo {
namespace {

void setCentral(FrameKey& key, const Image& central, int32_t field) {
    key.width = static_cast<int64_t>(central.width);
    key.height = static_cast<int64_t>(central.height);
    key.sampleType = central.sampleType;
    key.field = field;
    key.fieldsPerFrame = field != 0 ? 2 : 1;
    key.secondField = field == 2 ? 1 : 0;
}

// The content stamp is a lazily computed cache of the image's samples; computing it does not
// change the image.
uint64_t stampOf(const Image& image) { return contentStamp(const_cast<Image&>(image)); }

}  // namespace

void initFrameKey(FrameKey& key, const Image& image, int32_t quality, int64_t margin, const void* data) {
    // The reset also zeroes stamps left from an earlier use of the key, since only the first 2r+1
    // are written.
    key = FrameKey{};
    setCentral(key, image, 0);
    key.radius = 0;
    key.valueA = margin;
    key.valueB = quality;
    key.data = data;
    key.stamps[0] = static_cast<int64_t>(stampOf(image));
}

void initFrameKeyChannels(FrameKey& key, int32_t field, const Image* const* neighbours, const Image& central,
                          int64_t radius, bool flagA, bool flagB, bool flagC, int32_t temporalQuality,
                          int32_t spatialQuality, int64_t margin, const void* settings, const void* data) {
    // Checked before any write because the stamp array has 11 slots: radius 5 uses indices 0 to 10
    // exactly.
    ORVO_CHECK(radius >= 0 && radius <= kMaxFrameKeyRadius, 0x4E1B3C01u, radius);
    key = FrameKey{};
    setCentral(key, central, field);
    key.radius = radius;
    key.flagA = flagA ? 1 : 0;
    key.flagB = flagB ? 1 : 0;
    key.flagC = flagC ? 1 : 0;
    key.settings = settings;
    key.data = data;
    key.valueA = margin;
    // Spatial quality 2 with temporal quality 1 gives 0x10002; the mask keeps the spatial value
    // out of the upper half.
    key.valueB = (spatialQuality & 0xFFFF) | (temporalQuality << 16);
    for (int64_t i = 0; i < 2 * radius; ++i) {
        // With radius 0 the loop never runs, so neighbours may then be null.
        ORVO_CHECK(neighbours && neighbours[i], 0x4E1B3C02u, i);
        key.stamps[i] = static_cast<int64_t>(stampOf(*neighbours[i]));
    }
    key.stamps[2 * radius] = static_cast<int64_t>(stampOf(central));
}

}  // namespace orvo
