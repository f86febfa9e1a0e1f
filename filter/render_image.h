#pragma once
// The still-image render: denoises one image with the filter engine on the calling thread
// and workerThreadCount - 1 job threads (one thread per granted GPU in a GPU-only
// session), all taking tiles from one tile pool built for the image. Images smaller than
// 48 pixels in either direction are copied instead of filtered.
#include <cstdint>

namespace orvo {

class FilterEngine;
class Image;

// Returns true when the image was filtered (or copied) and the filtration was not
// cancelled. outputSampleType: 0 8-bit, 1 16-bit, 2 float. The output is shaped like the
// input (an alpha plane is converted, never filtered). The result does not depend on the
// number of threads or on the order in which tiles are handed out.
bool renderImage(FilterEngine& engine, const Image& input, Image& output, int32_t outputSampleType);

}  // namespace orvo
