#pragma once
// The description of one filter run that the engine hands to each device: the central
// frame's geometry and sample type, the field mark, the neighbour radius, three run flags,
// the caller's settings and values, and the content stamps of the frames taking part
// (the 2r neighbours in the caller's order, then the central frame).
#include <cstdint>

namespace orvo {

class Image;

constexpr int64_t kMaxFrameKeyRadius = 5;  // at most 10 neighbours take part in a run

struct FrameKey {
    int64_t width = 0, height = 0;  // of the central frame
    int32_t sampleType = 0;
    int32_t field = 0;              // Field of the frames (0 for a still frame)
    int64_t fieldsPerFrame = 1;     // 2 when field != 0
    int64_t secondField = 0;        // 1 when field == 2
    int64_t radius = 0;             // neighbours on each side
    uint8_t flagA = 0, flagB = 0, flagC = 0;
    const void* settings = nullptr;  // the caller's settings record
    const void* data = nullptr;      // the caller's data
    int64_t valueA = 0;
    int32_t valueB = 0;
    int64_t stamps[2 * kMaxFrameKeyRadius + 1] = {};
};

// A still frame: radius 0, no flags, stamps[0] the image's content stamp; margin goes to
// valueA, quality to valueB, data to data (the still render passes none).
void initFrameKey(FrameKey& key, const Image& image, int32_t quality, int64_t margin, const void* data);

// A video run: field, the 2r neighbours (in the caller's order) and the central frame;
// flagA..flagC are the three run flags; margin goes to valueA; spatialQuality to the low
// and temporalQuality to the high 16 bits of valueB; settings and data are the caller's.
// A radius outside 0..5 is a fatal check.
void initFrameKeyChannels(FrameKey& key, int32_t field, const Image* const* neighbours, const Image& central,
                          int64_t radius, bool flagA, bool flagB, bool flagC, int32_t temporalQuality,
                          int32_t spatialQuality, int64_t margin, const void* settings, const void* data);

}  // namespace orvo
