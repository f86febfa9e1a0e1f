/*
 * Builds synthetic planes and measures how a filter changed them. piecewiseSmoothScene gives the
 * clean plane, addGaussianNoise degrades it reproducibly, and the measures compare a result with
 * the clean plane or look at one region. Scene and contrast measure share sceneEdgeColumns, so the
 * steps are read exactly where they were drawn. Planes are row-major, with sample (x, y) at y * w
 * + x.
 */
#include "filter/render_test_images.h"

#include <algorithm>
#include <cmath>

namespace orvo::test {

std::vector<int64_t> sceneEdgeColumns(int64_t w) { return {w / 4, w / 2, (3 * w) / 4}; }

Plane piecewiseSmoothScene(int64_t w, int64_t h, int channel) {
    Plane p(w * h);
    const std::vector<int64_t> edges = sceneEdgeColumns(w);
    const float levels[4] = {60.0f, 170.0f, 90.0f, 200.0f};
    for (int64_t y = 0; y < h; ++y) {
        for (int64_t x = 0; x < w; ++x) {
            // Counts the edges at or left of x, so an edge column already has the level to its
            // right and the step lies between x - 1 and x, where edgeContrastKept reads it.
            int band = 0;
            while (band < 3 && x >= edges[band]) ++band;
            // A gentle vertical gradient inside each band, different per channel.
            const float slope = (channel == 1 ? 0.05f : (channel == 2 ? -0.04f : 0.03f));
            // In channel 2 the first band starts from 60 - 20 = 40, so below the middle row its
            // negative slope would go under 40 and the clamp holds it there.
            p[y * w + x] = std::clamp(levels[band] + slope * static_cast<float>(y - h / 2) - 10.0f * channel, 40.0f,
                                      210.0f);
        }
    }
    return p;
}

Plane addGaussianNoise(const Plane& clean, float sigma, uint64_t seed) {
    Plane out(clean.size());
    uint64_t s = seed * 6364136223846793005ull + 1442695040888963407ull;
    auto uniform = [&s]() {
        s = s * 6364136223846793005ull + 1442695040888963407ull;
        // Takes the top 53 bits over 2^53; the added 0.5 keeps the result above 0, so the
        // logarithm below stays finite.
        return (static_cast<double>(s >> 11) + 0.5) / 9007199254740992.0;
    };
    for (size_t i = 0; i < clean.size(); i += 2) {
        // Radius and angle are drawn in separate statements, which fixes the order of the draws
        // and with it the noise for a seed.
        const double r = std::sqrt(-2.0 * std::log(uniform()));
        const double t = 6.283185307179586 * uniform();
        out[i] = clean[i] + static_cast<float>(sigma * r * std::cos(t));
        // Each pair of draws yields two samples; an odd length drops the sine one.
        if (i + 1 < clean.size()) out[i + 1] = clean[i + 1] + static_cast<float>(sigma * r * std::sin(t));
    }
    return out;
}

// A constant difference of 10 gives 10 * log10(65025 / 100), about 28.1 dB. The border must leave
// at least one sample.
double psnr(const Plane& a, const Plane& b, int64_t w, int64_t h, int64_t border) {
    double sum = 0.0;
    int64_t count = 0;
    for (int64_t y = border; y < h - border; ++y) {
        for (int64_t x = border; x < w - border; ++x) {
            const double d = double(a[y * w + x]) - double(b[y * w + x]);
            sum += d * d;
            ++count;
        }
    }
    return 10.0 * std::log10(255.0 * 255.0 / (sum / double(count)));
}

double regionStdDev(const Plane& p, int64_t w, int64_t x0, int64_t y0, int64_t x1, int64_t y1) {
    double s = 0.0, s2 = 0.0;
    int64_t n = 0;
    for (int64_t y = y0; y < y1; ++y) {
        for (int64_t x = x0; x < x1; ++x) {
            s += p[y * w + x];
            s2 += double(p[y * w + x]) * p[y * w + x];
            ++n;
        }
    }
    const double m = s / double(n);
    // Rounding can push the variance of a flat region slightly below zero, and the square root
    // would then be NaN.
    return std::sqrt(std::max(0.0, s2 / double(n) - m * m));
}

double edgeContrastKept(const Plane& p, const Plane& clean, int64_t w, int64_t h) {
    double kept = 0.0, full = 0.0;
    // Needs w of at least 4, so that x - 1 stays in the row at the first edge, and h above 16, so
    // that rows remain.
    for (int64_t x : sceneEdgeColumns(w)) {
        for (int64_t y = 8; y < h - 8; ++y) {
            kept += double(p[y * w + x]) - double(p[y * w + x - 1]);
            full += double(clean[y * w + x]) - double(clean[y * w + x - 1]);
        }
    }
    // Edges of either sign: compare magnitudes column by column through the clean sign.
    return kept / full;
}

// Blurs rows into tmp, then columns of tmp, which equals the square mean up to rounding at 2 * (2r
// + 1) reads per sample. With r = 1, column 0 averages p[0], p[0] and p[1].
Plane boxBlur(const Plane& p, int64_t w, int64_t h, int r) {
    Plane tmp(p.size()), out(p.size());
    for (int64_t y = 0; y < h; ++y) {
        for (int64_t x = 0; x < w; ++x) {
            double s = 0.0;
            for (int k = -r; k <= r; ++k) s += p[y * w + std::clamp<int64_t>(x + k, 0, w - 1)];
            tmp[y * w + x] = float(s / (2 * r + 1));
        }
    }
    for (int64_t y = 0; y < h; ++y) {
        for (int64_t x = 0; x < w; ++x) {
            double s = 0.0;
            for (int k = -r; k <= r; ++k) s += tmp[std::clamp<int64_t>(y + k, 0, h - 1) * w + x];
            out[y * w + x] = float(s / (2 * r + 1));
        }
    }
    return out;
}

std::vector<uint8_t> toBytes(const Plane& p) {
    std::vector<uint8_t> b(p.size());
    // Clamped before the cast, since a value such as 256 would wrap to 0 in a byte.
    for (size_t i = 0; i < p.size(); ++i) b[i] = static_cast<uint8_t>(std::lrint(std::clamp(p[i], 0.0f, 255.0f)));
    return b;
}

}  // namespace orvo::test
