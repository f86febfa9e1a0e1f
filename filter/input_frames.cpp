/*
 * Checks that the 2r+1 frames of a video render agree before they are used. Each frame is first
 * reduced to a small shape record, so the comparison itself needs no image. The comparison stops
 * at the first frame that fails and words the report, which is passed to the error log only when
 * the caller gave a name.
 */
#include "filter/input_frames.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

#include "image/image.h"
#include "runtime/error_log.h"

namespace orvo {

namespace {

// printf into a string that grows to hold the whole text.
std::string formatGrowing(const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list again;
    // The measuring call below uses up args, so the second formatting pass needs its own copy,
    // taken beforehand.
    va_copy(again, args);
    const int n = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    std::string text;
    // A formatting error (negative) or an empty result leaves the string empty.
    if (n > 0) {
        // vsnprintf also writes a terminating zero, so one extra byte is reserved here and trimmed
        // off again afterwards.
        text.resize(static_cast<size_t>(n) + 1);
        std::vsnprintf(text.data(), text.size(), format, again);
        text.resize(static_cast<size_t>(n));
    }
    va_end(again);
    return text;
}

bool sameShape(const FrameShape& a, const FrameShape& b) {
    return a.width == b.width && a.height == b.height && a.singlePlane == b.singlePlane &&
           a.sampleType == b.sampleType && a.field == b.field && a.gamma == b.gamma;
}

}  // namespace

FrameShape frameShapeOf(const Image* frame) {
    FrameShape s;
    // A null frame yields the default shape, whose present flag is false, so the check reports it
    // instead of dereferencing it.
    if (!frame) return s;
    s.present = true;
    s.valid = frame->valid != 0;
    s.width = frame->width;
    s.height = frame->height;
    s.singlePlane = frame->singlePlane != 0;
    s.sampleType = frame->sampleType;
    s.field = frame->Field;
    s.gamma = frame->Gamma;
    return s;
}

bool checkFrameShapes(const FrameShape* shapes, int64_t r, const char* name, std::string* message) {
    if (r < 0) return true;
    const FrameShape& c = shapes[r];
    // Tested first, since the side frames are compared with this shape.
    if (!c.present || !c.valid) {
        if (name && message) {
            *message = formatGrowing("%s: Incorrect Input Data.\nCentral Frame (0): %s", name,
                                     c.present ? "holds no image data" : "missing");
        }
        return false;
    }
    // Indices map to offsets i - r: with r = 2, index 0 is side frame -2 and index 4 is side frame
    // 2.
    for (int64_t i = 0; i <= 2 * r; ++i) {
        if (i == r) continue;
        const FrameShape& s = shapes[i];
        if (s.present && s.valid && sameShape(s, c)) continue;
        if (name && message) {
            *message = formatGrowing(
                "%s: Incorrect Input Data.\nCentral Frame (0): Width=%llu, Height=%llu, BitDepth=%i, Field=%i, "
                "Gamma=%i \n   Side Frame (%lld): Width=%llu, Height=%llu, BitDepth=%i, Field=%i, Gamma=%i",
                name, static_cast<unsigned long long>(c.width), static_cast<unsigned long long>(c.height),
                c.sampleType, c.field, c.gamma, static_cast<long long>(i - r),
                static_cast<unsigned long long>(s.width), static_cast<unsigned long long>(s.height), s.sampleType,
                s.field, s.gamma);
        }
        return false;
    }
    return true;
}

bool checkInputFrames(Image* const* frames, int64_t r, const char* name) {
    if (r < 0) return true;
    std::vector<FrameShape> shapes(static_cast<size_t>(2 * r + 1));
    // A null array counts as all frames missing, which fails at the central frame.
    for (int64_t i = 0; i <= 2 * r; ++i) shapes[static_cast<size_t>(i)] = frameShapeOf(frames ? frames[i] : nullptr);
    std::string message;
    if (checkFrameShapes(shapes.data(), r, name, &message)) return true;
    if (name) showErrorLog(message.c_str(), nullptr, -1);
    return false;
}

}  // namespace orvo
