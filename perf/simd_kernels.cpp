// Micro-benchmarks of vectorised primitives and box filters: each kernel on every vector
// path of this processor next to a plain one-element-at-a-time loop of the same formula.
// The counter x_plain is the plain loop's time divided by the path's time, so each path's
// speed-up reads directly as a ratio.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "image/row_column_filters.h"
#include "platform/os_clock.h"
#include "runtime/cpu_info.h"
#include "runtime/float_array_ops.h"
#include "runtime/simd_path.h"

namespace orvo {
namespace {

// The plain loops stay one element at a time, as a baseline should.
#define ORVO_PLAIN [[gnu::optimize("no-tree-vectorize"), gnu::noinline]]

constexpr int64_t kN = 4096;
constexpr int64_t kPlaneRows = 512;

// Inputs and outputs shared by all kernels. The fixed seed gives the plain loops and the vector
// paths the same numbers in each run; outputs are simply overwritten.
struct Data {
    std::vector<float> a, b, c, dst, plane, planeOut;
    std::vector<uint8_t> bytesIn, bytesOut;
    Data() : a(kN), b(kN), c(kN), dst(kN), plane(16 * kPlaneRows), planeOut(16 * kPlaneRows) {
        std::mt19937 rng(1);
        std::uniform_real_distribution<float> u(-4.0f, 4.0f);
        for (int64_t i = 0; i < kN; ++i) a[i] = u(rng), b[i] = u(rng), c[i] = u(rng);
        for (float& p : plane) p = u(rng) + 4.0f;
        bytesIn.assign(64 * 1024, 7);
        bytesOut.assign(64 * 1024, 0);
    }
};
// Built on first use, which happens while registerAll runs during static initialisation, and kept
// until the program ends, so the kernels may hold references to it.
Data& data() {
    static Data d;
    return d;
}

ORVO_PLAIN void plainAdd(const float* a, const float* b, float* d, int64_t n) {
    for (int64_t i = 0; i < n; ++i) d[i] = a[i] + b[i];
}
// Divides a by |b| / k only where that ratio reaches 1. With k = 1.5, b = 3 gives q = 2 and halves
// a, while b = 1 leaves a unchanged.
ORVO_PLAIN void plainAttenuate(const float* a, const float* b, float* d, float k, int64_t n) {
    for (int64_t i = 0; i < n; ++i) {
        float q = std::fabs(b[i]) / k;
        d[i] = q >= 1.0f ? a[i] / q : a[i];
    }
}
ORVO_PLAIN void plainSqrtAbs(const float* a, float* d, int64_t n) {
    for (int64_t i = 0; i < n; ++i) d[i] = std::sqrt(std::fabs(a[i]));
}
ORVO_PLAIN void plainRemap(const float* a, float* d, float scale, float offset, float lo, float hi, int64_t n) {
    for (int64_t i = 0; i < n; ++i) d[i] = std::min(std::max(scale * a[i] + offset, lo), hi);
}
ORVO_PLAIN void plainMinMax(const float* a, float* mn, float* mx, int64_t n) {
    // Starting from the largest finite float and its negative lets the first ordinary element
    // replace both.
    float lo = 3.4028235e38f, hi = -3.4028235e38f;
    for (int64_t i = 0; i < n; ++i) lo = std::min(lo, a[i]), hi = std::max(hi, a[i]);
    *mn = lo, *mx = hi;
}
ORVO_PLAIN float plainMean(const float* a, int64_t n) {
    // Summing in double keeps the rounding error of thousands of additions out of the float
    // result.
    double s = 0;
    for (int64_t i = 0; i < n; ++i) s += a[i];
    return static_cast<float>(s / n);
}
ORVO_PLAIN void plainCopy(uint8_t* d, const uint8_t* s, int64_t n) {
    for (int64_t i = 0; i < n; ++i) d[i] = s[i];
}
// Running mean over 2r + 1 samples, with the end samples repeated beyond the row. Each output is
// the previous one plus the scaled difference of the sample entering and the one leaving. For r =
// 1 and 3, 6, 9 the first sum is 3 + 3 + 6 = 12, giving 4, and the next output is 4 + (9 - 3) / 3
// = 6. The buffers must not overlap, as samples behind x are read again.
ORVO_PLAIN void plainBoxRow(const float* s, float* d, int64_t n, int r) {
    const float f = 1.0f / (2 * r + 1);
    auto at = [&](int64_t x) { return s[x < 0 ? 0 : (x >= n ? n - 1 : x)]; };
    float sum = r * s[0];
    for (int64_t k = 0; k <= r; ++k) sum += at(k);
    d[0] = sum * f;
    for (int64_t x = 1; x < n; ++x) d[x] = d[x - 1] + (at(x + r) - at(x - r - 1)) * f;
}
// Same window down each column, but the unscaled sum is carried and multiplied only on output. The
// sum starts with r copies of the top row for the positions above the plane.
ORVO_PLAIN void plainBoxVert(const float* s, float* d, int64_t stride, int64_t columns, int64_t rows, int r) {
    const float f = 1.0f / (2 * r + 1);
    for (int64_t x = 0; x < columns; ++x) {
        auto at = [&](int64_t y) { return s[(y < 0 ? 0 : (y >= rows ? rows - 1 : y)) * stride + x]; };
        float sum = r * at(0);
        for (int64_t k = 0; k <= r; ++k) sum += at(k);
        for (int64_t y = 0; y < rows; ++y) {
            d[y * stride + x] = sum * f;
            // Moves the window to row y + 1: row y - r leaves and row y + r + 1 enters, both held
            // to the plane's edges by at().
            sum = sum - at(y - r) + at(y + r + 1);
        }
    }
}
// Adds all nine neighbours afresh for each sample, with coordinates clamped so that edge samples
// count more than once: at a corner the corner sample itself is taken four times.
ORVO_PLAIN void plainBox3x3(const float* s, float* d, int64_t stride, int64_t columns, int64_t rows) {
    for (int64_t y = 0; y < rows; ++y)
        for (int64_t x = 0; x < columns; ++x) {
            float sum = 0;
            for (int64_t dy = -1; dy <= 1; ++dy)
                for (int64_t dx = -1; dx <= 1; ++dx) {
                    int64_t yy = std::min(std::max(y + dy, int64_t(0)), rows - 1);
                    int64_t xx = std::min(std::max(x + dx, int64_t(0)), columns - 1);
                    sum += s[yy * stride + xx];
                }
            d[y * stride + x] = sum * 0.11111111f;
        }
}

struct Kernel {
    const char* name;
    int64_t items;                 // elements (or bytes) per call
    std::function<void()> plain;   // the one-at-a-time loop
    std::function<void()> vector;  // the primitive, on the forced path
};

// Pairs each plain loop with its primitive on the same data and parameters. The lambdas hold the
// static data by reference, but rp by value because it is local to this function. The strip kernel
// counts 8 columns although its rows lie 16 floats apart.
std::vector<Kernel> kernels() {
    Data& d = data();
    const RemapRangeParams rp = remapRangeParams(-2.0f, 3.0f, 0.0f, 1.0f);
    return {
        {"addArrays", kN, [&d] { plainAdd(d.a.data(), d.b.data(), d.dst.data(), kN); },
         [&d] { addArrays(d.a.data(), d.b.data(), d.dst.data(), kN); }},
        {"attenuateArray", kN, [&d] { plainAttenuate(d.a.data(), d.b.data(), d.dst.data(), 1.5f, kN); },
         [&d] { attenuateArray(d.a.data(), d.b.data(), d.dst.data(), 1.5f, kN); }},
        {"sqrtAbsArray", kN, [&d] { plainSqrtAbs(d.a.data(), d.dst.data(), kN); },
         [&d] { sqrtAbsArray(d.a.data(), d.dst.data(), kN); }},
        {"remapRangeArray", kN, [&d, rp] { plainRemap(d.a.data(), d.dst.data(), rp.scale, rp.offset, rp.lo, rp.hi, kN); },
         [&d] { remapRangeArray(d.a.data(), d.dst.data(), -2.0f, 3.0f, 0.0f, 1.0f, kN); }},
        {"minMaxArray", kN, [&d] { plainMinMax(d.a.data(), &d.dst[0], &d.dst[1], kN); },
         [&d] { minMaxArray(d.a.data(), &d.dst[0], &d.dst[1], kN); }},
        {"meanArray", kN, [&d] { d.dst[0] = plainMean(d.a.data(), kN); },
         [&d] { meanArray(d.a.data(), &d.dst[0], kN); }},
        {"copyBytes", 64 * 1024, [&d] { plainCopy(d.bytesOut.data(), d.bytesIn.data(), 64 * 1024); },
         [&d] { copyBytes(d.bytesOut.data(), d.bytesIn.data(), 64 * 1024, kCopyNormal); }},
        {"boxFilterRow", kN, [&d] { plainBoxRow(d.a.data(), d.dst.data(), kN, 4); },
         [&d] { boxFilterRow(d.a.data(), d.dst.data(), kN, 4, false); }},
        {"boxFilterVert16", 16 * kPlaneRows,
         [&d] { plainBoxVert(d.plane.data(), d.planeOut.data(), 16, 16, kPlaneRows, 4); },
         [&d] { boxFilterVert16(d.plane.data(), d.planeOut.data(), 16, kPlaneRows, 4, false); }},
        {"boxMean3x3Strip8", 8 * kPlaneRows,
         [&d] { plainBox3x3(d.plane.data(), d.planeOut.data(), 16, 8, kPlaneRows); },
         [&d] { boxMean3x3Strip8(d.plane.data(), d.planeOut.data(), 16, kPlaneRows, false, true, false); }},
    };
}

// Plain-loop times by kernel name, left by the plain run for the path runs that follow it.
std::map<std::string, double>& plainNsPerCall() {
    static std::map<std::string, double> m;
    return m;
}

void runKernel(benchmark::State& state, const Kernel& k, std::optional<SimdPath> path) {
    // Declared outside the if so that the forced path lasts through the timed loop and ends with
    // the function.
    std::optional<ScopedSimdPath> forced;
    if (path) forced.emplace(*path);
    const std::function<void()>& call = path ? k.vector : k.plain;
    const uint64_t t0 = os::performanceCounter();
    for (auto _ : state) {
        call();
        benchmark::ClobberMemory();
    }
    // The library's own timing is not readable here, so the loop is timed separately and divided
    // by its iteration count.
    const double ns = double(os::performanceCounter() - t0) / double(state.iterations());
    state.SetItemsProcessed(state.iterations() * k.items);
    if (!path) {
        // The library may call this several times with growing iteration counts; the latest time
        // replaces the earlier one.
        plainNsPerCall()[k.name] = ns;
    } else if (auto it = plainNsPerCall().find(k.name); it != plainNsPerCall().end()) {
        // A plain time of 800 ns against 200 ns on the path gives 4. If the plain run was filtered
        // out, there is no entry and the counter is left off.
        state.counters["x_plain"] = it->second / ns;
    }
}

// Plain loop first, so its time is known when the paths report their ratio.
int registerAll() {
    detectCPU();
    // Static because the registered lambdas keep references to its elements and run after this
    // function has returned.
    static const std::vector<Kernel> all = kernels();
    SimdPath paths[5];
    const int count = availableSimdPaths(paths);
    for (const Kernel& k : all) {
        benchmark::RegisterBenchmark((std::string(k.name) + "/plain").c_str(),
                                     [&k](benchmark::State& s) { runKernel(s, k, std::nullopt); });
        for (int i = 0; i < count; ++i) {
            // Copied into the lambda by value, since the paths array is gone by the time the
            // benchmark runs.
            const SimdPath p = paths[i];
            benchmark::RegisterBenchmark((std::string(k.name) + "/" + simdPathName(p)).c_str(),
                                         [&k, p](benchmark::State& s) { runKernel(s, k, p); });
        }
    }
    return 0;
}

// The initialiser exists for its side effect: it registers the benchmarks during static
// initialisation, so they are known when the library starts running them.
const int kRegistered = registerAll();

}  // namespace
}  // namespace orvo
