/*
 * Filters the tiles of a shared pool on the CPU, one worker per thread. spatialPassWorker leases a
 * device and turns exceptions into a result, spatialTilesCpu takes tiles until none is left, and
 * filterSpatialTile does the work on one float tile between loading and storing. Tiles are read
 * with their margins but only the inner rectangle is written back. Cancellation travels up as a
 * plain return from the tile filter, then as a ProcessingError, and finally as false.
 */
#include "filter/spatial_pass.h"

#include <cstring>

#include "filter/channel_filter_cpu.h"
#include "filter/filter_engine.h"
#include "filter/filter_settings.h"
#include "filter/noise_level_maps.h"
#include "filter/processing_error.h"
#include "filter/scratch_frame.h"
#include "filter/take_tile.h"
#include "filter/work_buffer_pool.h"
#include "gpu/gpu_error.h"
#include "gpu/gpu_session.h"
#include "image/colour_transform.h"
#include "image/sample_rows.h"
#include "image/image.h"
#include "platform/os_clock.h"
#include "runtime/atomics.h"
#include "runtime/fatal_error.h"
#include "runtime/float_array_ops.h"

namespace orvo {
namespace {

constexpr uint32_t kTileBufferTag = 0x2B20F913;
constexpr uint32_t kTileScratchTag = 0x93FA0C13;
constexpr int32_t kFloatSamples = 2;

int levelCountFor(const FilterSettings& s, const ChannelParams* params) {
    // Three levels are the base, four with very low frequencies and five with ultra low ones. A
    // channel with a higher levelCount raises the number: 3 from the settings and 4 in one channel
    // give 4.
    int levels = s.ultraLowFrequencies() > 0.0f ? 5 : (s.veryLowFrequencies() > 0.0f ? 4 : 3);
    // The maps must cover every level a channel filters.
    for (int c = 0; c < 3; ++c) {
        if (params[c].levelCount > levels) levels = static_cast<int>(params[c].levelCount);
    }
    return levels;
}

// The engine's active-worker count for one CPU worker: raised on entry, lowered on every way
// out; the last worker to leave stores the finish time.
class ActiveWorker {
public:
    explicit ActiveWorker(FilterEngine& engine) : engine_(engine) { atomicAdd(engine_.activeWorkerCount, 1); }
    ~ActiveWorker() {
        // The comparison with 1 relies on atomicAdd returning the count from before the
        // subtraction.
        if (atomicAdd(engine_.activeWorkerCount, -1) == 1) {
            engine_.temporalFinishTime.store(static_cast<int64_t>(os::performanceCounter()));
        }
    }
    ActiveWorker(const ActiveWorker&) = delete;
    ActiveWorker& operator=(const ActiveWorker&) = delete;

private:
    FilterEngine& engine_;
};

void loadTilePlane(const Image& image, int c, const RegionRecord& tile, float* dst) {
    const int64_t bps = image.bytesPerSample;
    const auto* base = static_cast<const uint8_t*>(image.planes[c]);
    // The source starts at the tile's outer corner and steps by whole image rows, while the result
    // is packed at tw floats per row. For width 100, x0 = 4, y0 = 2 and 2 bytes per sample, the
    // start is 2 * (4 + 200) = 408 bytes.
    convertSampleRows(base + bps * (tile.x0 + static_cast<int64_t>(image.width) * tile.y0), image.sampleType,
                      bps * static_cast<int64_t>(image.width), dst, kFloatSamples, 4 * tile.tw, tile.tw, tile.th, 0);
}

}  // namespace

bool mixWithOriginalOn(const FilterSettings& s) {
    if (!s.mixWithOriginal) return false;
    for (float f : s.mixFactors) {
        if (f != 1.0f) return true;
    }
    return false;
}

void storeTile(const float* tile, void* plane, int32_t sampleType, int64_t tw, int64_t W, int64_t ox, int64_t oy,
               int64_t x, int64_t y, int64_t iw, int64_t ih) {
    static const int64_t bytesPerSample[3] = {1, 2, 4};
    // The type indexes the three-entry table below, so it has to be checked first.
    ORVO_CHECK(sampleType >= 0 && sampleType <= 2, 0x3F7D2A01u, sampleType);
    const int64_t bps = bytesPerSample[sampleType];
    // Skips the margin: with tw = 80 and ox = oy = 8 the first float stored is number 8 * 80 + 8 =
    // 648.
    const float* src = tile + oy * tw + ox;
    uint8_t* dst = static_cast<uint8_t*>(plane) + bps * (x + W * y);
    if (sampleType == kFloatSamples) {
        convertSampleRows(src, kFloatSamples, 4 * tw, dst, kFloatSamples, 4 * W, iw, ih, 1);
    } else {
        convertFloatRowsDithered(src, 4 * tw, dst, sampleType, bps * W, iw, ih);
    }
}

void filterSpatialTile(FilterEngine& engine, const float* in0, const float* ref0, float* out0, const float* in1,
                       const float* ref1, float* out1, const float* in2, const float* ref2, float* out2,
                       const float* nf, const InnerRect& inner, int64_t tw, int64_t th, bool singlePlane,
                       float weight, GrowingMemoryStack& stack) {
    const FilterSettings& settings = *engine.settings;
    const ChannelParams* params = engine.channelParams;
    const NoiseProfile& profile = engine.workingProfile().noiseProfile;
    const int32_t mode = static_cast<int32_t>(profile.colourMode);
    const int64_t n = tw * th;
    const int levels = levelCountFor(settings, params);

    float* t[3] = {};
    float* nm[3] = {};
    ScratchFrame frame(stack, kTileScratchTag);
    for (auto& p : t) frame.add(&p, sizeof(float) * n);
    frame.add(&nm[0], sizeof(float) * 3 * n);
    frame.add(&nm[1], sizeof(float) * 2 * n);
    frame.add(&nm[2], sizeof(float) * 2 * n);
    frame.push();

    // The noise maps are built from the untransformed input planes, whereas the channel filter
    // below reads the transformed ones in t.
    noiseLevelMaps(engine, in0, in1, in2, tw, th, nf, nm[0], nm[1], nm[2], 0, levels, stack);
    colourForward(mode, in0, in1, in2, t[0], t[1], t[2], n);

    float* out[3] = {out0, out1, out2};
    for (int c = 0; c < 3; ++c) {
        if (c > 0 && singlePlane) {
            // A gray image filters one channel; the others pass through the transforms.
            std::memcpy(out[c], t[c], sizeof(float) * n);
        } else {
            filterChannelCpu(&engine, t[c], out[c], nm[c], tw, th, inner, params[c], profile.planeNoise[3 + c], stack);
        }
        // Returns with out partly filled and not transformed back. The caller must therefore query
        // cancellation again before storing anything, as spatialTilesCpu does.
        if (engine.cancelRequested(0)) return;
        engine.progress.fetch_add(weight / 3.0f);
    }

    if (mixWithOriginalOn(settings)) {
        // The channels are filtered by now, so t is free to hold the transformed reference. The
        // mix has to happen before colourInverse, while both sides are in the same representation.
        colourForward(mode, ref0, ref1, ref2, t[0], t[1], t[2], n);
        for (int c = 0; c < 3; ++c) {
            // The first factor scales the three channel factors: 0.8 overall and 0.5 for the
            // channel give f = 0.4, that is 0.6 of the reference and 0.4 of the filtered plane. At
            // exactly 1 the filtered plane stays as it is.
            const float f = settings.mixFactors[1 + c] * settings.mixFactors[0];
            if (!(f == 1.0f)) blendArrays(t[c], out[c], out[c], 1.0f - f, f, n);
        }
    }
    // Works in place: the out planes are both source and destination.
    colourInverse(mode, out0, out1, out2, out0, out1, out2, n);
}

void spatialTilesCpu(FilterEngine& engine, const Image& input, const Image& reference, Image& output,
                     const float* noiseFactorMap, WorkBufferPool& pool, GrowingMemoryStack& stack) {
    ActiveWorker active(engine);
    const bool mixOn = mixWithOriginalOn(*engine.settings);
    // One set of buffers, sized for the largest tile, serves all tiles this worker takes.
    const int64_t A = pool.largestTileArea;
    const int64_t W = static_cast<int64_t>(input.width);
    const int64_t H = static_cast<int64_t>(input.height);

    float* in[3] = {};
    float* ref[3] = {};
    float* out[3] = {};
    float* nf = nullptr;
    ScratchFrame frame(stack, kTileBufferTag);
    for (auto& p : in) frame.add(&p, sizeof(float) * A);
    // A size of 0 leaves the pointers null. filterSpatialTile reads the reference under the same
    // mixWithOriginalOn test, so the two conditions must stay in step.
    for (auto& p : ref) frame.add(&p, mixOn ? int64_t(sizeof(float)) * A : 0);
    for (auto& p : out) frame.add(&p, sizeof(float) * A);
    frame.add(&nf, noiseFactorMap ? int64_t(sizeof(float)) * A : 0);
    frame.push();

    // A single-plane output has one buffer behind its three plane pointers: only the
    // filtered first plane is written, so that the pass-through channels cannot overwrite it.
    const int storedPlanes = output.singlePlane ? 1 : 3;
    for (;;) {
        // The exception ends the loop from inside; the scratch frame and the active-worker count
        // are unwound by their destructors, and spatialPassWorker catches it.
        if (engine.cancelRequested(0)) throw ProcessingError::Cancelled;
        RegionRecord* tile = takeTile(pool, 0, 0, nullptr);
        if (!tile) break;
        ORVO_CHECK(tile->tw * tile->th <= A, 0x3F7D2A02u, tile->tw * tile->th);
        for (int c = 0; c < 3; ++c) loadTilePlane(input, c, *tile, in[c]);
        if (mixOn) {
            for (int c = 0; c < 3; ++c) loadTilePlane(reference, c, *tile, ref[c]);
        }
        if (noiseFactorMap) {
            // The map has the frame's size, so it is cut with the tile's outer coordinates,
            // margins included, just like the image planes.
            convertSampleRows(noiseFactorMap + tile->x0 + W * tile->y0, kFloatSamples, 4 * W, nf, kFloatSamples,
                              4 * tile->tw, tile->tw, tile->th, 0);
        }
        // Weighted by the inner area, so overlapping margins are not counted twice: a 256 x 256
        // inner area in a 1024 x 1024 image adds 1/16 of the progress share.
        const float weight = static_cast<float>(tile->ih) * static_cast<float>(tile->iw) *
                             engine.progressShare.load() / static_cast<float>(W * H);
        // The order is row offset, column offset, width, height; the initialiser is positional, so
        // swapping two values would still compile.
        const InnerRect inner{tile->oy, tile->ox, tile->iw, tile->ih};
        filterSpatialTile(engine, in[0], ref[0], out[0], in[1], ref[1], out[1], in[2], ref[2], out[2],
                          noiseFactorMap ? nf : nullptr, inner, tile->tw, tile->th, input.singlePlane != 0, weight,
                          stack);
        // Stands between filtering and storing because a tile cancelled midway has undefined
        // planes that must not reach the output.
        if (engine.cancelRequested(0)) throw ProcessingError::Cancelled;
        for (int c = 0; c < storedPlanes; ++c) {
            storeTile(out[c], output.planes[c], output.sampleType, tile->tw, W, tile->ox, tile->oy, tile->x, tile->y,
                      tile->iw, tile->ih);
        }
    }
}

bool spatialPassWorker(FilterEngine& engine, const Image& input, const Image& reference, Image& output,
                       const float* noiseFactorMap, WorkBufferPool& pool, GPUSession& session,
                       GrowingMemoryStack& stack) {
    uint8_t bindFailed = 0;
    DeviceLease lease = acquireDevice(session, 2, &bindFailed, false, 0);
    // The flag is shared by all workers of the attempt: one that arrives here after a failure
    // elsewhere takes no tiles and returns false.
    if (bindFailed) engine.deviceRetry.store(1);
    bool ok = false;
    if (!engine.deviceRetry.load()) {
        try {
            bool cpuPart = true;
            if (lease.slot) {
                // The device side of the pass (regions filtered on the leased GPU) is not
                // part of this build; a granted device must not be skipped in silence.
                ORVO_CHECK_MSG(false, "The spatial step on the GPU is not built yet", 0x3F7D2A03u, 0);
                cpuPart = untakenTileLeft(pool);
            }
            // Set before the tile loop, so a worker that finds the pool already empty still
            // reports success.
            ok = true;
            if (cpuPart) spatialTilesCpu(engine, input, reference, output, noiseFactorMap, pool, stack);
        } catch (ProcessingError) {
            // Cancellation leaves deviceRetry alone, so by itself it does not make renderImage
            // start over. The GPUError branch below sets the flag and thereby asks for another
            // attempt.
            ok = false;
        } catch (const GPUError& error) {
            recordDeviceError(error);
            engine.deviceRetry.store(1);
            ok = false;
        }
    }
    // Reached after both catch blocks as well, so the lease is given back whether the pass
    // succeeded, was cancelled or lost its device.
    releaseDevice(lease);
    return ok;
}

}  // namespace orvo
