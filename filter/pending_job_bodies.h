#pragma once
// Filter job bodies whose stages are not built into this program yet. Each stops with a
// fatal error naming what is missing; the code that builds a body replaces its entry here.
#include <cstdint>

namespace orvo {

class FilterEngine;
struct GrowingMemoryStack;
class Image;
class WorkBufferPool;
struct GPUSession;
struct ProfileRecord;

bool temporalPassWorker(FilterEngine& engine, const Image& input, Image& output, const float* map,
                        const void* mask, WorkBufferPool& pool, GPUSession& session, GrowingMemoryStack& stack);
bool sampleTileNoise(FilterEngine& engine, const Image& input, ProfileRecord& record, Image* reference,
                     int32_t selector, GrowingMemoryStack& stack);
bool renderFrame(FilterEngine& engine, Image** frames, Image& output, int64_t frameIndex);

}  // namespace orvo
