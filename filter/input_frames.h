#pragma once
// The input check of a video render: every side frame must match the central frame.
#include <cstdint>
#include <string>

namespace orvo {

class Image;

// What the check compares of one frame.
struct FrameShape {
    bool present = false;  // a frame object was given
    bool valid = false;    // it holds planes
    uint64_t width = 0, height = 0;
    bool singlePlane = false;
    int32_t sampleType = 0;
    int32_t field = 0;
    int32_t gamma = 0;
};

FrameShape frameShapeOf(const Image* frame);

// The check over 2r+1 shapes with the central one at index r. Returns true when every side
// frame is present, valid and equal to the central frame in width, height, plane layout,
// sample type, Field and Gamma, or when r < 0. A missing or empty central frame fails as
// well. On failure *message receives the report text (in full) when name is not null.
bool checkFrameShapes(const FrameShape* shapes, int64_t r, const char* name, std::string* message);

// checkFrameShapes over the frames; a failure with a name is shown on the error log.
bool checkInputFrames(Image* const* frames, int64_t r, const char* name);

}  // namespace orvo
