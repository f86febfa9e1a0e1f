#pragma once
// Small helpers of the repeated-pattern tests: owned padded planes and test content.
#include <cstdint>
#include <random>
#include <vector>

#include "image/plane_buffer.h"
#include "temporal/pattern_stage_cpu.h"

namespace orvo::test {

// A padded plane with its own zeroed memory.
struct OwnedPlane {
    PlaneBuffer plane{};
    std::vector<uint8_t> memory;
    OwnedPlane(int64_t w, int64_t h, int64_t border, int64_t sampleSize) {
        clearPlaneBuffer(&plane);
        initPlaneGeometry(&plane, w, h, border, sampleSize, 32);
        memory.assign(static_cast<size_t>(plane.byteSize), 0);
        attachPlaneMemory(&plane, memory.data());
    }
    float& f(int64_t x, int64_t y) { return *planeFloatAt(plane, x, y); }
    uint8_t& b(int64_t x, int64_t y) { return *planeByteAt(plane, x, y); }
};

inline std::vector<float> whiteNoise(int64_t n, float sigma, uint32_t seed) {
    std::mt19937 rng(seed);
    std::normal_distribution<float> g(0.0f, sigma);
    std::vector<float> v(static_cast<size_t>(n));
    for (float& x : v) x = g(rng);
    return v;
}

// A packed w x h plane repeating a t x t tile of white noise (sigma), plus white noise (noise).
inline std::vector<float> tiledNoise(int64_t w, int64_t h, int64_t t, float sigma, float noise, uint32_t seed) {
    const std::vector<float> tile = whiteNoise(t * t, sigma, seed);
    std::vector<float> v = whiteNoise(w * h, noise, seed + 1);
    for (int64_t y = 0; y < h; ++y)
        for (int64_t x = 0; x < w; ++x) v[static_cast<size_t>(y * w + x)] += tile[static_cast<size_t>((y % t) * t + x % t)];
    return v;
}

}  // namespace orvo::test
