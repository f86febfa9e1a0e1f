#pragma once
// The one picture type of the system: three sample planes of one geometry and one sample
// type (R, G, B or Y, U, V; a single-plane image shares one plane among the three), an
// optional alpha plane, the Field and Gamma marks of video frames, a use count and a lazily
// computed content stamp.
//
// Samples: 0 unsigned 8-bit, 1 unsigned 16-bit (257 x the 8-bit scale), 2 float on the 8-bit
// scale. A plane is width x height samples row after row with no gap. Owned planes are
// blocks of the tagged allocator (runtime/tagged_allocator.h).
#include <atomic>
#include <cstdint>

#include "platform/os_lock.h"

namespace orvo {

class Image {
public:
    Image();
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

    // Virtual operations in slot order: allocate, release, the destructor.
    // Gives the image planes of that shape. A valid image of the same shape keeps its buffers
    // (and samples) for any new size of 90 % to 100 % of the old one in each direction. The
    // stamp survives only an identical request. Returns false when mayFail and memory (or a
    // size that overflows) cannot be had; the image is then empty. A sample type outside
    // 0..2, or an overflowing size without mayFail, is a fatal check.
    virtual bool allocate(uint64_t width, uint64_t height, int32_t sampleType, bool singlePlane, bool withAlpha,
                          bool mayFail);
    // Frees the owned planes and empties the image (sample type, single-plane flag, Field and
    // Gamma keep their values).
    virtual void release();
    // release, then the stamp lock goes with the object.
    virtual ~Image();

    // Makes the image refer to planes that belong to someone else (alpha may be null).
    void attachPlanes(void* plane0, void* plane1, void* plane2, void* alphaPlane, uint64_t width, uint64_t height,
                      int32_t sampleType, bool singlePlane);
    // The next allocate takes its three planes from mallocPinned.
    void setPinnedAllocation(bool flag);

    // width * height * bytesPerSample.
    uint64_t planeBytes() const { return width * height * uint64_t(bytesPerSample); }

    // Fields, in order. The stamp is published with release/acquire: value first, then flag.
    std::atomic<uint8_t> stampKnown{0};
    std::atomic<uint64_t> stamp{0};
    os::CriticalSection stampLock;  // guards the first computation of the stamp
    uint8_t attached = 0;           // the planes belong to someone else
    uint8_t pinnedInUse = 0;        // the current planes came from mallocPinned
    uint8_t pinnedRequested = 0;    // the next allocation takes them from mallocPinned
    std::atomic<int64_t> useCount{0};  // outstanding users; 0 whenever planes change
    void* planes[3] = {nullptr, nullptr, nullptr};
    void* alpha = nullptr;
    uint64_t width = 0;
    uint64_t height = 0;
    uint8_t valid = 0;
    int64_t bytesPerSample = 1;
    int32_t sampleType = 0;
    uint8_t singlePlane = 0;
    int32_t Field = 0;  // 0 progressive, 1 first field, 2 second field, 3 both (first in the top half)
    int32_t Gamma = 0;  // an integer mark carried by copies; no computation reads it
};

// The allocation tag of image planes (named by the out-of-memory report).
constexpr uint32_t kImagePlaneTag = 0x90F4AC53u;

// dst := a copy of src (planes, alpha when withAlpha and src has one), with src's Field,
// Gamma and stamp; an invalid src makes dst empty.
void copyImageFrom(Image& dst, const Image& src, bool withAlpha);
// Allocates dst as w x h of dstType and converts the rectangle of src at (x, y) into it;
// Field, Gamma and the stamp of dst are not touched. A rectangle outside src is a fatal check.
void copyRect(const Image& src, uint64_t x, uint64_t y, uint64_t w, uint64_t h, Image& dst, int32_t dstType);
// The three planes of src as floats on the 8-bit scale, width * height each.
void copyPlanesToFloat(const Image& src, float* out0, float* out1, float* out2);

// The stamp, computed first when unknown (at most once for concurrent callers).
uint64_t contentStamp(Image& image);
// stamp := hashBlocks of the three planes + 1 (never 0 or 1: those give 0x5E150319).
void computeContentStamp(Image& image);
void setContentStamp(Image& image, uint64_t value);
void invalidateContentStamp(Image& image);
// How many times allocate has taken new plane blocks in this process (a statistic).
uint64_t imagePlaneAllocations();
// How many stamps computeContentStamp has computed in this process (a statistic).
uint64_t contentStampComputations();

// Mean of each plane on the 8-bit scale (0 for an empty plane).
void planeMeans(const Image& image, float* out0, float* out1, float* out2);
// Dominant-level share of each plane: the share of the fullest histogram level when it holds
// more than half the samples or lies at one end of the histogram, else 0.
void planeStatistics(const Image& image, float* out0, float* out1, float* out2);

}  // namespace orvo
