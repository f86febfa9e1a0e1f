#include "filter/approximate_quantile.h"

#include <algorithm>

#include "runtime/array_reductions.h"
#include "temporal/numeric_helpers.h"

namespace orvo {

namespace {

// Widening factor of the standard deviation for a quantile estimated from m independent
// samples (index min(m, 10)); 0 and 1 samples carry no spread.
constexpr float kSmallSampleCorrection[11] = {0.0f,   0.0f,   1.691f, 1.242f, 1.132f, 1.082f,
                                              1.054f, 1.036f, 1.024f, 1.015f, 1.008f};

int64_t countAtMost(const float* values, float t, int64_t n) {
    int64_t c = 0;
    countAtMostArray(values, t, &c, n);
    return c;
}

}  // namespace

float approximateQuantile(const float* values, float x, float* gaussOut, bool gaussianFloor,
                          int64_t samplesPerIndependent, int64_t n) {
    if (n <= 0) return 0.0f;
    if (x >= 1.0f) {
        float mn, mx;
        minMaxArray(values, &mn, &mx, n);
        return mx;
    }
    float mu = 0.0f, sigma = 0.0f;
    meanArray(values, &mu, n);
    stdDevAbout(values, mu, &sigma, n);
    // Every sample equals the mean: that value is every quantile.
    if (sigma == 0.0f) return mu;

    // Threshold search: walk from the mean in steps of sigma, halving and reversing the
    // step each time the count crosses the target; stop after the eighth reversal. The
    // target is n x in single precision: 0.99f is slightly above 0.99, and a wider product
    // would ask for one value more whenever n x is a whole number (200 values at 0.99 must
    // stop at the 198th, not the 199th).
    const double target = static_cast<double>(static_cast<float>(n) * x);
    float T = mu;
    float step = sigma;
    int reversals = 0;
    for (int i = 0; i < 100 && reversals < 8; ++i) {
        T += step;
        const double c = static_cast<double>(countAtMost(values, T, n));
        if ((step > 0.0f && c >= target) || (step < 0.0f && c <= target)) {
            step = -step / 2.0f;
            ++reversals;
        }
    }

    float E = T;
    if (n <= 49) {
        // Interpolate the empirical distribution between the neighbours of T.
        bool haveLo = false, haveHi = false;
        float lo = 0.0f, hi = 0.0f;
        for (int64_t i = 0; i < n; ++i) {
            const float v = values[i];
            if (v < T) {
                if (!haveLo || v > lo) lo = v;
                haveLo = true;
            } else {
                if (!haveHi || v < hi) hi = v;
                haveHi = true;
            }
        }
        if (!haveHi) {
            E = lo;
        } else if (!haveLo) {
            E = hi;
        } else {
            const int64_t cHi = countAtMost(values, hi, n);
            const int64_t k = cHi - countAtMost(values, lo, n);
            const float s = (hi - lo) / static_cast<float>(k);
            E = hi - s * static_cast<float>(cHi) + s * static_cast<float>(n) * x;
        }
    }

    const int64_t a = std::max<int64_t>(samplesPerIndependent, 1);
    const int64_t m = n / a;
    const float z = normalQuantile(x);
    const float G = mu + z * sigma * kSmallSampleCorrection[std::min<int64_t>(m, 10)];
    if (gaussOut) *gaussOut = G;
    const int64_t needed = std::max<int64_t>(static_cast<int64_t>(1.0 / (1.0 - static_cast<double>(x))), 10);
    if (gaussianFloor && m < needed) return std::max(G, E);
    return E;
}

}  // namespace orvo
