/*
 * Ends the program with a message naming the stage when one of these job bodies is called, through
 * one shared helper.
 */
#include "filter/pending_job_bodies.h"

#include "runtime/fatal_error.h"

namespace orvo {

namespace {
// Because this is noreturn, the bool functions below need no return statement; that holds only
// while fatalErrorExit does not come back.
[[noreturn]] void missingBody(const char* what, uint64_t kind) {
    fatalErrorExit("Assertion failed", what, nullptr, 0, 0x70B0D1E5u, kind);
}
}  // namespace

bool temporalPassWorker(FilterEngine&, const Image&, Image&, const float*, const void*, WorkBufferPool&,
                        GPUSession&, GrowingMemoryStack&) {
    missingBody("the temporal pass (temporalPassWorker) is not built into this program", 2);
}
bool sampleTileNoise(FilterEngine&, const Image&, ProfileRecord&, Image*, int32_t, GrowingMemoryStack&) {
    missingBody("tile noise sampling (sampleTileNoise) is not built into this program", 3);
}
bool renderFrame(FilterEngine&, Image**, Image&, int64_t) {
    missingBody("the video frame render (renderFrame) is not built into this program", 5);
}

}  // namespace orvo
