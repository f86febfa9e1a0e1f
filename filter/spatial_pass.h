#pragma once
// The spatial pass: every participant (the calling thread and each job thread of kind 1)
// runs spatialPassWorker on one tile pool. A participant that leases a GPU device first
// filters large regions on the device; every participant then filters the remaining
// finest tiles on the CPU: each tile is converted to float, moved into the colour
// representation of the noise profile, filtered channel by channel, optionally mixed with
// the unfiltered reference, moved back and written into the output.
#include <cstdint>

#include "filter/channel_filter_cpu.h"

namespace orvo {

class FilterEngine;
class Image;
class WorkBufferPool;
struct GrowingMemoryStack;
struct GPUSession;

// input: what is filtered; reference: the unfiltered picture used for the mix (the still
// render passes the input itself); noiseFactorMap: a float plane of the frame's size or
// null. Returns false when the pass was cancelled or a device failed (deviceRetry set).
bool spatialPassWorker(FilterEngine& engine, const Image& input, const Image& reference, Image& output,
                       const float* noiseFactorMap, WorkBufferPool& pool, GPUSession& session,
                       GrowingMemoryStack& stack);

// The CPU tile loop; throws ProcessingError when the engine's cancel query answers yes.
void spatialTilesCpu(FilterEngine& engine, const Image& input, const Image& reference, Image& output,
                     const float* noiseFactorMap, WorkBufferPool& pool, GrowingMemoryStack& stack);

// Filters one float tile of tw x th (margins included): in_c are the input planes, ref_c
// the reference planes (read only when the mix is on), out_c receive the filtered planes
// in the input's colour representation; nf is the tile's noise-factor map or null.
// weight is the tile's share of the engine's progress, added in three equal steps. A tile
// cancelled inside returns with out undefined.
void filterSpatialTile(FilterEngine& engine, const float* in0, const float* ref0, float* out0, const float* in1,
                       const float* ref1, float* out1, const float* in2, const float* ref2, float* out2,
                       const float* nf, const InnerRect& inner, int64_t tw, int64_t th, bool singlePlane,
                       float weight, GrowingMemoryStack& stack);

// Writes iw x ih floats of a tile (row step tw), starting at (ox, oy) inside the tile, to
// (x, y) of an image plane of width W and the given sample type (8- and 16-bit with
// dither).
void storeTile(const float* tile, void* plane, int32_t sampleType, int64_t tw, int64_t W, int64_t ox, int64_t oy,
               int64_t x, int64_t y, int64_t iw, int64_t ih);

// Whether the settings' mix with the original changes anything: the enable byte is set
// and not all four mix factors equal exactly 1.
struct FilterSettings;
bool mixWithOriginalOn(const FilterSettings& settings);

}  // namespace orvo
