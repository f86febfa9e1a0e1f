/*
 * Reduces each of an image's three planes to one float: its mean, or the share of its fullest
 * histogram bin when that bin dominates. Sample type 0 is read as 8-bit, 1 as 16-bit and anything
 * else as float. Both entry points leave the outputs unwritten when the image is not valid, so
 * callers must set them beforehand.
 */
#include <cmath>
#include <cstdint>

#include "image/image.h"
#include "runtime/array_reductions.h"

namespace orvo {

namespace {

double planeSum(const void* plane, int32_t type, int64_t n) {
    double s = 0;
    if (type == 0) {
        const auto* p = static_cast<const uint8_t*>(plane);
        for (int64_t i = 0; i < n; ++i) s += p[i];
    } else if (type == 1) {
        const auto* p = static_cast<const uint16_t*>(plane);
        for (int64_t i = 0; i < n; ++i) s += p[i];
    } else {
        const auto* p = static_cast<const float*>(plane);
        for (int64_t i = 0; i < n; ++i) s += p[i];
    }
    return s;
}

// Fills the 256 bins; returns false when a float plane holds one value only (share 1).
bool histogram(const void* plane, int32_t type, int64_t n, int64_t* bins) {
    for (int k = 0; k < 256; ++k) bins[k] = 0;
    if (type == 0) {
        const auto* p = static_cast<const uint8_t*>(plane);
        for (int64_t i = 0; i < n; ++i) ++bins[p[i]];
    } else if (type == 1) {
        const auto* p = static_cast<const uint16_t*>(plane);
        // The high byte picks the bin: 0x1234 lands in bin 0x12, which is 18.
        for (int64_t i = 0; i < n; ++i) ++bins[p[i] >> 8];
    } else {
        const auto* p = static_cast<const float*>(plane);
        float least, greatest;
        minMaxArray(p, &least, &greatest, n);
        if (least == greatest) return false;
        // The range is widened to include 0 and 255, never narrowed. Samples from 0 to 1 thus keep
        // scale 1 and share bins 0 and 1, while a range of -45 to 465 gives scale 0.5 and puts
        // sample 155 in bin 100.
        const float lo = least < 0.0f ? least : 0.0f;
        const float hi = greatest > 255.0f ? greatest : 255.0f;
        const float scale = 255.0f / (hi - lo);
        for (int64_t i = 0; i < n; ++i) {
            // The bin index is clamped (NaN and out-of-range values go to the nearest end,
            // NaN to bin 0) so that no sample can index outside the histogram.
            float b = std::nearbyint(scale * (p[i] - lo));
            int k = !(b > 0.0f) ? 0 : b >= 255.0f ? 255 : static_cast<int>(b);
            ++bins[k];
        }
    }
    return true;
}

float dominantShare(const void* plane, int32_t type, int64_t n) {
    int64_t bins[256];
    if (!histogram(plane, type, n, bins)) return 1.0f;
    // The strict comparison below keeps the lowest bin on a tie.
    int p = 0;
    for (int k = 1; k < 256; ++k)
        if (bins[k] > bins[p]) p = k;
    const int64_t c = bins[p];
    int64_t below = 0, above = 0;
    for (int k = 0; k < p; ++k) below += bins[k];
    for (int k = p + 1; k < 256; ++k) above += bins[k];
    // The peak counts when it holds over half the samples or when one side outweighs the other
    // more than tenfold. With n = 1000, c = 200, 60 below and 740 above, 600 < 740 returns 0.2;
    // with 300 below and 500 above the result is 0. An empty integer plane also gives 0.
    if (2 * c > n || 10 * below < above || 10 * above < below) return static_cast<float>(c) / static_cast<float>(n);
    return 0.0f;
}

}  // namespace

void planeMeans(const Image& image, float* out0, float* out1, float* out2) {
    if (!image.valid) return;
    const int64_t n = static_cast<int64_t>(image.width * image.height);
    float* outs[3] = {out0, out1, out2};
    for (int c = 0; c < 3; ++c) {
        if (n == 0) {
            *outs[c] = 0.0f;  // an empty plane has mean 0, not 0 / 0
            continue;
        }
        double mean = planeSum(image.planes[c], image.sampleType, n) / static_cast<double>(n);
        // Only 16-bit means are rescaled, so a mean of 25700 comes out near 100; the other types
        // stay in their stored units.
        if (image.sampleType == 1) mean *= 0.0038910505827516317;
        *outs[c] = static_cast<float>(mean);
    }
}

void planeStatistics(const Image& image, float* out0, float* out1, float* out2) {
    if (!image.valid) return;
    const int64_t n = static_cast<int64_t>(image.width * image.height);
    float* outs[3] = {out0, out1, out2};
    for (int c = 0; c < 3; ++c) *outs[c] = dominantShare(image.planes[c], image.sampleType, n);
}

}  // namespace orvo
