/*
 * Expands the nine brightness slots of each channel into tables of squared noise levels, then
 * blends three table lookups into one level per block. The stored tables are a snapshot:
 * rebuildNoiseTables has to run again after the working profile's brightness table or the noise
 * factors change, since blockNoiseLevels reads them as they are but takes its channel weights from
 * the profile on each call.
 */
#include "filter/noise_tables.h"

#include <algorithm>
#include <cmath>

#include "filter/filter_engine.h"
#include "runtime/fatal_error.h"

namespace orvo {

void buildNoiseTables(const BrightnessNoiseTable& brightness, const float factors[3], NoiseTables& tables) {
    for (int c = 0; c < 3; ++c) {
        const BrightnessSlot* slots = brightness.slots[c];
        for (int i = 0; i < kNoiseTableLevels; ++i) {
            float v[kBrightnessSlots];
            for (int k = 0; k < kBrightnessSlots; ++k) v[k] = slots[k].level * slots[k].factors[i];
            for (int j = 0; j < kNoiseTableEntries; ++j) {
                // The cap keeps k + 1 within the nine slots. j = 48 gives k = 1 and t = 0.5,
                // halfway between slots 1 and 2; j = 256 gives k = 7 and t = 1, which is slot 8
                // itself.
                const int k = std::min(j / 32, 7);
                const float t = static_cast<float>(j) / 32.0f - static_cast<float>(k);
                const float sigma = v[k] + (v[k + 1] - v[k]) * t;
                const float s = sigma * factors[c];
                tables[c][i][j] = s * s;
            }
        }
    }
}

namespace {

// Table index of a block mean: rounded to nearest (ties to even), 0 below 0 and for NaN,
// 256 above 255.
int tableIndex(float m) {
    // The negated comparison is also true for NaN. Both range tests come before lrintf so that it
    // never gets a value too large for a long.
    if (!(m >= 0.0f)) return 0;
    if (m > 256.0f) return 256;
    long x = lrintf(m);
    return x > 255 ? 256 : static_cast<int>(x);
}

// Weight of a profile statistic: its squared magnitude, 0 when not measured.
double statisticWeight(float q) {
    if (q == kNotMeasured || std::isnan(q)) return 0.0;
    return static_cast<double>(q) * q;
}

}  // namespace

void blockNoiseLevelsFrom(const NoiseTables& tables, const NoiseProfile& profile, const float* mean0,
                          const float* mean1, const float* mean2, int64_t count, int64_t level, float* out) {
    if (count <= 0) return;
    ORVO_CHECK_MSG(level >= 0, "negative frequency level", 0x7AB1E5EAu, static_cast<uint64_t>(level));
    const int64_t L = std::min<int64_t>(level, 4);
    float q[3];
    for (int c = 0; c < 3; ++c) q[c] = static_cast<float>(statisticWeight(profile.planeNoise[c].bandRmsQ99[L]));
    // The divisors are the squared luma coefficients 1/4, 1/2 and 1/4, because variances of
    // independent channels add with squared weights. With every q at 1 and table variances 1, 4,
    // 1, V is (0.0625 + 1 + 0.0625) / 0.375 = 3 and the level is about 1.73.
    const float w0 = q[0] / 16.0f, w1 = q[1] / 4.0f, w2 = q[2] / 16.0f;
    const float D = w0 + w1 + w2;
    if (!(D > 0.0f)) {
        std::fill(out, out + count, 1.0f);
        return;
    }
    const float* t0 = tables[0][L];
    const float* t1 = tables[1][L];
    const float* t2 = tables[2][L];
    for (int64_t n = 0; n < count; ++n) {
        const float V = (t0[tableIndex(mean0[n])] * w0 + t1[tableIndex(mean1[n])] * w1 +
                         t2[tableIndex(mean2[n])] * w2) / D;
        out[n] = std::sqrt(V);
    }
}

void rebuildNoiseTables(FilterEngine& engine, bool useNoiseFactors) {
    const float ones[3] = {1.0f, 1.0f, 1.0f};
    const float* f = useNoiseFactors ? engine.noiseTracking.noiseFactor : ones;
    buildNoiseTables(engine.workingProfile().brightnessTable, f, engine.noiseTables);
}

void blockNoiseLevels(const FilterEngine& engine, const float* mean0, const float* mean1, const float* mean2,
                      int64_t count, int64_t level, float* out) {
    blockNoiseLevelsFrom(engine.noiseTables, engine.workingProfile().noiseProfile, mean0, mean1, mean2, count,
                         level, out);
}

// Each pointer covers 5 * 257 consecutive floats, with entry j of level i at i * 257 + j; writes
// through it change the engine's own tables.
void noiseTablePointers(FilterEngine& engine, float** out0, float** out1, float** out2) {
    *out0 = &engine.noiseTables[0][0][0];
    *out1 = &engine.noiseTables[1][0][0];
    *out2 = &engine.noiseTables[2][0][0];
}

}  // namespace orvo
