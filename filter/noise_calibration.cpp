/*
 * Measures how far 32 x 32 tiles stray from their whole plane, and keeps one such measurement on
 * synthetic noise for the process. measureTileDeviations analyses overlapping tiles, compares
 * their ratios with the plane's through DeviationSums and turns the sums into RMS values.
 * calibrateNoiseModel runs it once with the floor off; calls with the floor on then read that
 * result through calibrationDeviations. The calibration objects are written under the lock, before
 * g_calibrated is set.
 */
#include "filter/noise_calibration.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <mutex>

#include "filter/noise_analysis.h"
#include "filter/noise_parameters.h"
#include "filter/noise_profile.h"
#include "image/test_content.h"
#include "runtime/fatal_error.h"
#include "runtime/memory_stack.h"
#include "runtime/sq_static.h"
#include "runtime/tagged_allocator.h"

namespace orvo {

namespace {

constinit SQStatic<NoiseParameters> g_calibrationNoise{50, 0xD838A933};
constinit SQStatic<AFT_NoiseParams> g_calibrationDeviations{50, 0x08F81943};
constinit SQStatic<StaticLock> g_calibrationLock{50, 0x61F4C9F6};
// Set last, with release order, so that a thread reading true with acquire order also sees both
// filled objects without taking the lock.
std::atomic<bool> g_calibrated{false};
std::atomic<int64_t> g_calibrationRuns{0};

constexpr int kTile = 32;
constexpr int kTileStep = 16;
constexpr uint32_t kTileTag = 0xF881CB36;
constexpr uint32_t kNoiseTag = 0x0CA1B4A7;
constexpr uint32_t kCalibrationSeed = 0x12345678;
constexpr int64_t kCalibrationSide = 256;

// The entries of AFT_NoiseParams that hold a deviation (the others stay 0).
bool isDeviationEntry(int i) {
    // Entries 9 to 16 and 25 to 32 are left out because only 8 of the 16 directions are compared
    // per band.
    return i == 0 || (i >= 1 && i <= 8) || (i >= 17 && i <= 24) || (i >= 33 && i <= 48) || i == 49 || i == 50;
}

bool measured(float v) { return v != kNotMeasured; }

// Adds dev(tile num / den, plane num / den)^2 to entry i, unless a value is not measured.
struct DeviationSums {
    double sum[51] = {};
    int64_t count[51] = {};

    // Estimates, stored negative, do take part, since ratioDeviation drops the sign. The
    // kNotMeasured marker must stay out: a ratio built from it would mean nothing but still be
    // counted.
    void addRatio(int i, float tNum, float tDen, float pNum, float pDen) {
        if (!measured(tNum) || !measured(tDen) || !measured(pNum) || !measured(pDen)) return;
        add(i, tNum / tDen, pNum / pDen);
    }
    void add(int i, float x, float y) {
        const double d = ratioDeviation(x, y);
        sum[i] += d * d;
        ++count[i];
    }
};

class StackFrame {
public:
    StackFrame(GrowingMemoryStack& stack, int64_t bytes, uint32_t tag)
        : stack_(stack), block_(pushSingleBlock(stack, bytes, tag)) {}
    ~StackFrame() { popBlock(stack_); }
    StackFrame(const StackFrame&) = delete;
    StackFrame& operator=(const StackFrame&) = delete;
    float* floats() const { return static_cast<float*>(block_); }

private:
    GrowingMemoryStack& stack_;
    void* block_;
};

}  // namespace

// Symmetric in its arguments: 2 against 3 and 3 against 2 both give 0.5, and equal magnitudes give
// 0.
float ratioDeviation(float x, float y) {
    if (x == 0.0f || y == 0.0f) return 10000.0f;
    const float ax = std::fabs(x), ay = std::fabs(y);
    return std::max(ax, ay) / std::min(ax, ay) - 1.0f;
}

// A side of 256 has 224 / 16 + 1 = 15 tile positions, so the calibration plane has 225 tiles.
// Without the size test a side of 31 would count one position, because -1 / 16 truncates to 0.
int64_t deviationTileCount(int64_t w, int64_t h) {
    if (w < kTile || h < kTile) return 0;  // a true floor of (side - 32) / 16 is negative
    return ((w - kTile) / kTileStep + 1) * ((h - kTile) / kTileStep + 1);
}

void calibrateNoiseModel() {
    if (g_calibrated.load(std::memory_order_acquire)) return;
    std::lock_guard<StaticLock> guard(*g_calibrationLock);
    // A thread that waited for the lock finds the work done here; without this second look it
    // would compute everything again.
    if (g_calibrated.load(std::memory_order_acquire)) return;

    const int64_t n = kCalibrationSide * kCalibrationSide;
    float* noise = static_cast<float*>(mallocTagged(n * static_cast<int64_t>(sizeof(float)), kNoiseTag));
    uint32_t state = kCalibrationSeed;
    fillRandomFloat(noise, n, &state);
    {
        GrowingMemoryStack stack;
        NoiseParameters& params = *g_calibrationNoise;
        analyzeNoisePlane(noise, kCalibrationSide, kCalibrationSide, params, 5, -1, stack);
        // The floor must be off: with it on, the call would re-enter this function through
        // calibrationDeviations while g_calibrated is still false and this thread holds the lock.
        measureTileDeviations(noise, kCalibrationSide, kCalibrationSide, params, *g_calibrationDeviations, false,
                              stack);
    }
    freeTagged(noise);
    g_calibrationRuns.fetch_add(1, std::memory_order_relaxed);
    g_calibrated.store(true, std::memory_order_release);
}

const NoiseParameters& calibrationNoiseParameters() {
    calibrateNoiseModel();
    return *g_calibrationNoise;
}

const AFT_NoiseParams& calibrationDeviations() {
    calibrateNoiseModel();
    return *g_calibrationDeviations;
}

int64_t calibrationRunCount() { return g_calibrationRuns.load(std::memory_order_relaxed); }

void measureTileDeviations(const float* plane, int64_t w, int64_t h, const NoiseParameters& planeNoise,
                           AFT_NoiseParams& out, bool applyFloor, GrowingMemoryStack& stack) {
    StackFrame tileFrame(stack, kTile * kTile * static_cast<int64_t>(sizeof(float)), kTileTag);
    float* tile = tileFrame.floats();
    std::memset(out.values, 0, sizeof(out.values));

    if (deviationTileCount(w, h) > 0) {
        const NoiseParameters& q = planeNoise;
        NoiseParameters t;
        DeviationSums sums;
        const int64_t tx = (w - kTile) / kTileStep, ty = (h - kTile) / kTileStep;
        for (int64_t c = 0; c <= tx; ++c) {
            for (int64_t i = 0; i <= ty; ++i) {
                // The copy packs the tile to a row step of 32, because analyzeNoisePlane takes the
                // width as row step.
                const float* src = plane + (i * kTileStep) * w + c * kTileStep;
                for (int y = 0; y < kTile; ++y)
                    std::memcpy(tile + y * kTile, src + y * w, kTile * sizeof(float));
                analyzeNoisePlane(tile, kTile, kTile, t, 2, 2, stack);

                sums.addRatio(0, t.bandRmsQ99[1], t.bandRmsQ99[0], q.bandRmsQ99[1], q.bandRmsQ99[0]);
                for (int d = 0; d < 8; ++d) {
                    sums.addRatio(1 + d, t.directionalQ99[2][0][d], t.residualQ99[2][0], q.directionalQ99[2][0][d],
                                  q.residualQ99[2][0]);
                    sums.addRatio(17 + d, t.directionalQ99[2][1][d], t.residualQ99[2][1],
                                  q.directionalQ99[2][1][d], q.residualQ99[2][1]);
                }
                for (int b = 0; b < 2; ++b) {
                    for (int k = 0; k < 8; ++k) {
                        const float x = t.bandRmsVariation[b][k], y = q.bandRmsVariation[b][k];
                        // A variation series can end early on a small map, so the first negative
                        // value ends the comparison for this band.
                        if (x < 0.0f || y < 0.0f) break;
                        sums.add(33 + 8 * b + k, x, y);
                    }
                    sums.addRatio(49 + b, t.bandMeanRms[b], t.bandRmsQ99[b], q.bandMeanRms[b], q.bandRmsQ99[b]);
                }
            }
        }
        for (int e = 0; e < 51; ++e) {
            // Deviations of 3 and 4 from two tiles give sqrt(25 / 2), about 3.54. An entry without
            // a usable tile keeps its 0.
            if (isDeviationEntry(e) && sums.count[e] > 0)
                out.values[e] = static_cast<float>(std::sqrt(sums.sum[e] / static_cast<double>(sums.count[e])));
        }
    }

    // Also runs when no tile fits; the entries then equal the calibration's.
    if (applyFloor) {
        const AFT_NoiseParams& floor = calibrationDeviations();
        for (int e = 0; e < 51; ++e)
            if (isDeviationEntry(e)) out.values[e] = std::max(out.values[e], floor.values[e]);
    }
}

}  // namespace orvo
