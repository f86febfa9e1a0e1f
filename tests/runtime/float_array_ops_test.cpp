// Every element-wise array operation on every vector path of this machine, against a
// double-precision reference: counts 0..70 and large ones, byte offsets of the sources and
// the destination, in-place calls, and guard bytes around every buffer.
#include "runtime/float_array_ops.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "runtime/float_array_kernels.h"
#include "support/simd_test_support.h"

namespace orvo {
namespace {

using test::GuardedFloats;

// Tolerances relative to the magnitude of the terms of each formula: exact operations
// (a few roundings in single precision), and one, two or three rcp/rsqrt approximations.
constexpr double kExact = 0x1p-21;
// The rcp and rsqrt instructions have a relative error of up to 1.5 * 2^-12. 2^-11 is a third
// larger, which leaves room for the ordinary roundings around one approximation.
constexpr double kApprox1 = 0x1p-11;
constexpr double kApprox2 = 0x1p-10;
constexpr double kApprox3 = 0x1p-9;

// magnitude is the sum of the absolute terms, which the tolerance is multiplied by. For 4 +
// (-3.999) the value is only 0.001, but the terms add up to 7.999, so kExact allows about 3.8e-6;
// a bound relative to the value would reject correct rounding.
struct Ref {
    double value, magnitude;
};

using Rng = std::mt19937;

// The unused input index keeps the signature that ElementwiseCase::gen expects.
float anyValue(Rng& rng, int) { return std::uniform_real_distribution<float>(-4.0f, 4.0f)(rng); }

// Values of either sign at least 0.5 from zero (denominators).
float awayFromZero(Rng& rng, int input) {
    // Input 0 is the numerator and may come close to zero; only the later inputs are divided by.
    if (input == 0) return anyValue(rng, 0);
    float v = std::uniform_real_distribution<float>(0.5f, 4.0f)(rng);
    return rng() & 1 ? v : -v;
}

// One row of the test table. call adapts an operation with its constants to a common signature,
// and ref computes the same formula in double for one element, with x[j] taken from input j.
// Lambdas without captures convert to these plain function pointers, so a row cannot carry state.
struct ElementwiseCase {
    const char* name;
    int inputs;
    double tolerance;
    void (*call)(const float* const* in, float* dst, int64_t n);
    Ref (*ref)(const double* x);
    float (*gen)(Rng&, int input) = anyValue;
};

double clampD(double v, double lo, double hi) { return v < lo ? lo : (v > hi ? hi : v); }

// remapRangeArray parameters of the table: a decreasing map of [-2, 3] onto [10, -5].
constexpr float kIn0 = -2.0f, kIn1 = 3.0f, kOut0 = 10.0f, kOut1 = -5.0f;
Ref remapRef(double x) {
    // The slope is (-5 - 10) / (3 + 2) = -3, so x = 0 maps to 10 + 2 * -3 = 4. As the output
    // falls, kOut1 is the lower clamp limit and kOut0 the upper one.
    double scale = (double(kOut1) - kOut0) / (double(kIn1) - kIn0);
    double v = clampD(kOut0 + (x - kIn0) * scale, kOut1, kOut0);
    // The magnitude follows the form scale * x + offset, here with offset 10 - 6 = 4, and is taken
    // before clamping because the rounding happens there.
    return {v, std::fabs(scale * x) + std::fabs(kOut0 - kIn0 * scale)};
}

double attenuation(double b, double k, int power) {
    // The divisor never drops below 1, so values with |b| < k stay unchanged. With b = 3, k = 1.5
    // and power 2 it is 2 squared, or 4.
    double d = std::fabs(b) / k;
    return d >= 1.0 ? std::pow(d, power) : 1.0;
}

// The inputs lie between -4 and 4, so the offset 5 in the reciprocal and divide rows keeps the
// denominator at 1 or more. A row that divides by a plain input needs awayFromZero as its
// generator.
const ElementwiseCase kCases[] = {
    {"squareArray", 1, kExact, [](const float* const* in, float* d, int64_t n) { squareArray(in[0], d, n); },
     [](const double* x) { return Ref{x[0] * x[0], x[0] * x[0]}; }},
    {"sqrtAbsArray", 1, kApprox1, [](const float* const* in, float* d, int64_t n) { sqrtAbsArray(in[0], d, n); },
     [](const double* x) { double v = std::sqrt(std::fabs(x[0])); return Ref{v, v}; }},
    {"scaledSqrtAbsArray", 1, kApprox1,
     [](const float* const* in, float* d, int64_t n) { scaledSqrtAbsArray(in[0], d, 1.7f, n); },
     [](const double* x) { double v = 1.7f * std::sqrt(std::fabs(x[0])); return Ref{v, v}; }},
    {"reciprocalOffsetArray", 1, kApprox1,
     [](const float* const* in, float* d, int64_t n) { reciprocalOffsetArray(in[0], d, 5.0f, n); },
     [](const double* x) { double v = 1.0 / (5.0 + x[0]); return Ref{v, std::fabs(v)}; }},
    {"scaleArray", 1, kExact, [](const float* const* in, float* d, int64_t n) { scaleArray(in[0], d, -1.3f, n); },
     [](const double* x) { double v = double(-1.3f) * x[0]; return Ref{v, std::fabs(v)}; }},
    {"multiplyArrays", 2, kExact,
     [](const float* const* in, float* d, int64_t n) { multiplyArrays(in[0], in[1], d, n); },
     [](const double* x) { double v = x[0] * x[1]; return Ref{v, std::fabs(v)}; }},
    {"productScaleAddArray", 3, kExact,
     [](const float* const* in, float* d, int64_t n) { productScaleAddArray(in[0], in[1], in[2], d, 0.7f, n); },
     [](const double* x) {
         // double(0.7f) repeats the rounding that the constant undergoes in the call; a plain 0.7
         // would add a difference the kernel did not cause.
         double p = double(0.7f) * x[0] * x[1];
         return Ref{p + x[2], std::fabs(p) + std::fabs(x[2])};
     }},
    {"affineMulAddArray", 3, kExact,
     [](const float* const* in, float* d, int64_t n) { affineMulAddArray(in[0], in[1], in[2], d, 1.5f, -0.25f, n); },
     [](const double* x) {
         // 1.5 and 0.25 are exact in binary, so no cast through float is needed.
         double t = 1.5 * x[0] - 0.25;
         // The error of the inner sum is scaled by x[1], so its magnitude is multiplied by |x[1]|
         // before the last term is added.
         return Ref{t * x[1] + x[2], (std::fabs(1.5 * x[0]) + 0.25) * std::fabs(x[1]) + std::fabs(x[2])};
     }},
    {"affineArray", 1, kExact, [](const float* const* in, float* d, int64_t n) { affineArray(in[0], d, 2.5f, 0.75f, n); },
     [](const double* x) { return Ref{2.5 * x[0] + 0.75, std::fabs(2.5 * x[0]) + 0.75}; }},
    {"divideOffsetArray", 2, kApprox1,
     [](const float* const* in, float* d, int64_t n) { divideOffsetArray(in[0], in[1], d, 5.0f, n); },
     [](const double* x) { double v = x[0] / (5.0 + x[1]); return Ref{v, std::fabs(v)}; }},
    {"scaledDivideAddArray", 2, kApprox1,
     [](const float* const* in, float* d, int64_t n) { scaledDivideAddArray(in[0], in[1], d, 0.6f, 0.3f, n); },
     [](const double* x) {
         double q = double(0.6f) * x[0] / x[1];
         return Ref{q + double(0.3f), std::fabs(q) + 0.3};
     },
     awayFromZero},
    {"subtractArrays", 2, kExact,
     [](const float* const* in, float* d, int64_t n) { subtractArrays(in[0], in[1], d, n); },
     [](const double* x) { return Ref{x[0] - x[1], std::fabs(x[0]) + std::fabs(x[1])}; }},
    {"addArrays", 2, kExact, [](const float* const* in, float* d, int64_t n) { addArrays(in[0], in[1], d, n); },
     [](const double* x) { return Ref{x[0] + x[1], std::fabs(x[0]) + std::fabs(x[1])}; }},
    {"addScaledOffsetArray", 2, kExact,
     [](const float* const* in, float* d, int64_t n) { addScaledOffsetArray(in[0], in[1], d, 0.8f, -0.5f, n); },
     [](const double* x) {
         double t = double(0.8f) * x[1];
         return Ref{x[0] + t - 0.5, std::fabs(x[0]) + std::fabs(t) + 0.5};
     }},
    {"addScaledSquareArray", 2, kExact,
     [](const float* const* in, float* d, int64_t n) { addScaledSquareArray(in[0], in[1], d, 0.3f, n); },
     [](const double* x) {
         double t = double(0.3f) * x[1] * x[1];
         // t is a positive constant times a square and needs no absolute value.
         return Ref{x[0] + t, std::fabs(x[0]) + t};
     }},
    {"blendArrays", 2, kExact,
     [](const float* const* in, float* d, int64_t n) { blendArrays(in[0], in[1], d, 0.25f, 0.75f, n); },
     [](const double* x) {
         return Ref{0.25 * x[0] + 0.75 * x[1], std::fabs(0.25 * x[0]) + std::fabs(0.75 * x[1])};
     }},
    {"rectifiedDiffMulArray", 3, kExact,
     [](const float* const* in, float* d, int64_t n) { rectifiedDiffMulArray(in[0], in[1], in[2], d, n); },
     [](const double* x) {
         // When x[0] is not above x[1] the difference is exactly zero. The magnitude still counts
         // both terms, as they set the rounding error in the other case.
         double m = x[0] > x[1] ? x[0] : x[1];
         return Ref{(m - x[1]) * x[2], (std::fabs(m) + std::fabs(x[1])) * std::fabs(x[2])};
     }},
    {"maxArrays", 2, kExact, [](const float* const* in, float* d, int64_t n) { maxArrays(in[0], in[1], d, n); },
     [](const double* x) { double v = x[0] > x[1] ? x[0] : x[1]; return Ref{v, std::fabs(v)}; }},
    {"absArray", 1, kExact, [](const float* const* in, float* d, int64_t n) { absArray(in[0], d, n); },
     [](const double* x) { return Ref{std::fabs(x[0]), std::fabs(x[0])}; }},
    {"clampAffineMulArray", 2, kExact,
     [](const float* const* in, float* d, int64_t n) { clampAffineMulArray(in[0], in[1], d, 1.2f, 0.1f, -1.0f, 2.0f, n); },
     [](const double* x) {
         double t = double(1.2f) * x[0] + double(0.1f);
         return Ref{clampD(t, -1.0, 2.0) * x[1], (std::fabs(t) + 0.1) * std::fabs(x[1])};
     }},
    {"remapRangeArray", 1, kExact,
     [](const float* const* in, float* d, int64_t n) { remapRangeArray(in[0], d, kIn0, kIn1, kOut0, kOut1, n); },
     [](const double* x) { return remapRef(x[0]); }},
    {"remapRangeMulArray", 2, kExact,
     [](const float* const* in, float* d, int64_t n) {
         remapRangeMulArray(in[0], in[1], d, kIn0, kIn1, kOut0, kOut1, n);
     },
     [](const double* x) {
         Ref r = remapRef(x[0]);
         return Ref{r.value * x[1], r.magnitude * std::fabs(x[1])};
     }},
    {"attenuateArray", 2, kApprox2,
     [](const float* const* in, float* d, int64_t n) { attenuateArray(in[0], in[1], d, 1.5f, n); },
     [](const double* x) { double v = x[0] / attenuation(x[1], 1.5, 1); return Ref{v, std::fabs(v)}; }},
    {"attenuateSquaredArray", 2, kApprox3,
     [](const float* const* in, float* d, int64_t n) { attenuateSquaredArray(in[0], in[1], d, 1.5f, n); },
     [](const double* x) { double v = x[0] / attenuation(x[1], 1.5, 2); return Ref{v, std::fabs(v)}; }},
    {"attenuateByDifferenceArray", 2, kApprox3,
     [](const float* const* in, float* d, int64_t n) { attenuateByDifferenceArray(in[0], in[1], d, 1.5f, n); },
     [](const double* x) { double v = x[0] / attenuation(x[0] - x[1], 1.5, 2); return Ref{v, std::fabs(v)}; }},
    {"weightedSum3Arrays", 3, kExact,
     [](const float* const* in, float* d, int64_t n) { weightedSum3Arrays(in[0], in[1], in[2], 0.5f, -1.25f, 2.0f, d, n); },
     [](const double* x) {
         return Ref{0.5 * x[0] - 1.25 * x[1] + 2.0 * x[2],
                    std::fabs(0.5 * x[0]) + std::fabs(1.25 * x[1]) + std::fabs(2.0 * x[2])};
     }},
};

// Byte offsets of the first source, the other sources and the destination from a 64-byte
// boundary: all aligned, all equally misaligned, and mixed.
struct Offsets {
    size_t first, others, dst;
};
// The equal triples cover each float position in a 32-byte vector; {16, 16, 16} is aligned for SSE
// but not for AVX. The mixed ones misalign just one side or give each pointer its own offset.
constexpr Offsets kOffsets[] = {{0, 0, 0},   {16, 16, 16}, {4, 4, 4},   {8, 8, 8},   {12, 12, 12},
                                {20, 20, 20}, {24, 24, 24}, {28, 28, 28}, {0, 4, 0},   {0, 0, 4},
                                {4, 0, 0},   {0, 16, 16},  {16, 0, 0},  {8, 28, 12}, {28, 12, 8}};

// The large counts go through many full blocks, some with a remainder: 4099 is 4096 + 3.
std::vector<int64_t> testCounts() {
    std::vector<int64_t> counts;
    for (int64_t n = 0; n <= 70; ++n) counts.push_back(n);
    for (int64_t n : {127, 128, 1000, 4099}) counts.push_back(n);
    return counts;
}

enum class InPlace { No, OnFirst, OnSecond };

// Runs one operation once on fresh random inputs and returns the failure text, or success.
// OnSecond requires a case with at least two inputs, since buffers[1] is null otherwise.
testing::AssertionResult runCase(const ElementwiseCase& c, SimdPath path, int64_t n, const Offsets& off,
                                 InPlace inPlace, Rng& rng) {
    // Keeps a copy of the inputs, because an in-place call overwrites the source buffer before the
    // reference is computed.
    std::vector<float> values[3];
    const float* in[3] = {};
    GuardedFloats* buffers[3] = {};
    for (int j = 0; j < c.inputs; ++j) {
        values[j].resize(static_cast<size_t>(n));
        for (float& v : values[j]) v = c.gen(rng, j);
        buffers[j] = new GuardedFloats(n, j == 0 ? off.first : off.others, values[j].data());
        in[j] = buffers[j]->data();
    }
    // In place, the destination is one of the source buffers and takes that buffer's offset, so
    // off.dst has no effect.
    GuardedFloats* dst = inPlace == InPlace::OnFirst    ? buffers[0]
                         : inPlace == InPlace::OnSecond ? buffers[1]
                                                        : new GuardedFloats(n, off.dst);
    c.call(in, dst->data(), n);

    std::ostringstream where;
    where << c.name << " on " << simdPathName(path) << ", n " << n << ", offsets " << off.first << "/"
          << off.others << "/" << off.dst << (inPlace == InPlace::No ? "" : ", in place");
    testing::AssertionResult result = testing::AssertionSuccess();
    for (int j = 0; j < c.inputs; ++j)
        if (!buffers[j]->guardsIntact()) result = testing::AssertionFailure() << where.str() << ": source guard";
    if (!dst->guardsIntact()) result = testing::AssertionFailure() << where.str() << ": destination guard";
    // The result converts to bool, so the loop ends at the first bad element and does not run
    // after a guard failure.
    for (int64_t i = 0; i < n && result; ++i) {
        double x[3];
        for (int j = 0; j < c.inputs; ++j) x[j] = values[j][static_cast<size_t>(i)];
        Ref r = c.ref(x);
        double got = (*dst)[i];
        // Written as a negated <= so that a NaN, for which every comparison is false, counts as a
        // failure. The 1e-30 keeps the bound above zero when all terms are zero.
        if (!(std::fabs(got - r.value) <= c.tolerance * r.magnitude + 1e-30))
            result = testing::AssertionFailure() << where.str() << ": element " << i << " is " << got
                                                 << ", expected " << r.value << " (inputs " << x[0] << ", "
                                                 << (c.inputs > 1 ? x[1] : 0) << ", "
                                                 << (c.inputs > 2 ? x[2] : 0) << ")";
    }
    // The destination may also be in buffers, so it is skipped here and deleted once below.
    // Entries of unused inputs are null, which delete accepts.
    for (GuardedFloats* b : buffers)
        if (b != dst) delete b;
    delete dst;
    return result;
}

class ElementwiseOps : public testing::TestWithParam<ElementwiseCase> {};

TEST_P(ElementwiseOps, MatchReferenceOnEveryPathCountAndOffset) {
    const ElementwiseCase& c = GetParam();
    // A fixed seed makes a failure repeatable. All paths draw from the same running sequence, so
    // each of them sees different data.
    Rng rng(12345);
    for (SimdPath path : test::testSimdPaths()) {
        ScopedSimdPath forced(path);
        for (int64_t n : testCounts()) {
            for (const Offsets& off : kOffsets) ASSERT_TRUE(runCase(c, path, n, off, InPlace::No, rng));
            // The in-place runs use offset 0, offset 4 and, on the second source, offset 16, so
            // aligned and unaligned buffers both occur.
            ASSERT_TRUE(runCase(c, path, n, kOffsets[0], InPlace::OnFirst, rng));
            ASSERT_TRUE(runCase(c, path, n, kOffsets[2], InPlace::OnFirst, rng));
            if (c.inputs > 1) {
                ASSERT_TRUE(runCase(c, path, n, kOffsets[1], InPlace::OnSecond, rng));
            }
        }
    }
}

TEST_P(ElementwiseOps, NegativeCountTouchesNothing) {
    const ElementwiseCase& c = GetParam();
    for (SimdPath path : test::testSimdPaths()) {
        ScopedSimdPath forced(path);
        GuardedFloats src(32, 0), dst(32, 0);
        for (int64_t i = 0; i < 32; ++i) src[i] = 1.0f;
        // All three pointers are set because the number an operation reads differs from case to
        // case.
        const float* in[3] = {src.data(), src.data(), src.data()};
        c.call(in, dst.data(), -20);
        for (int64_t i = 0; i < 32; ++i) {
            uint32_t bits;
            // The expected pattern is a NaN, which compares unequal even to itself, so the bits
            // are compared. A destination that was not written still holds it.
            std::memcpy(&bits, &dst[i], 4);
            ASSERT_EQ(bits, 0x7FC0DEADu) << c.name << " on " << simdPathName(path);
        }
    }
}

// Googletest allows only letters, digits and underscores in these suffixes and requires them to be
// unique, so each name in kCases has to comply.
INSTANTIATE_TEST_SUITE_P(AllOps, ElementwiseOps, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<ElementwiseCase>& info) {
                             return std::string(info.param.name);
                         });

// The paths this machine offers include AVX once the processor has it, so the suite above
// really runs the AVX and FMA kernels.
TEST(SimdPaths, TestPathsCoverTheProcessor) {
    std::vector<SimdPath> paths = test::testSimdPaths();
    ASSERT_FALSE(paths.empty());
    // The list runs from the widest path to the scalar one, so its ends can be checked alone.
    EXPECT_EQ(paths.back(), SimdPath::Scalar);
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx") && __builtin_cpu_supports("fma")) {
        EXPECT_EQ(paths.front(), SimdPath::AvxFma);
    }
}

// Remaps into a new vector, so x can be reused for every path.
std::vector<float> runRemap(float in0, float in1, float out0, float out1, const std::vector<float>& x) {
    std::vector<float> y(x.size());
    remapRangeArray(x.data(), y.data(), in0, in1, out0, out1, static_cast<int64_t>(x.size()));
    return y;
}

TEST(RemapRange, EqualBoundsAreWidenedOnEveryPath) {
    // in0 = in1 = 1 widens to [0.99997997, 1.00002003]; the midpoint maps to the middle.
    RemapRangeParams p = remapRangeParams(1.0f, 1.0f, 0.0f, 1.0f);
    // The map is y = scale * x + offset, so y = 0 lies at -offset / scale and y = 1 at (1 -
    // offset) / scale. Solving for x recovers the widened bounds from the parameters.
    EXPECT_NEAR(-p.offset / p.scale, 0.99997997, 1e-7);
    EXPECT_NEAR((1.0f - p.offset) / p.scale, 1.00002003, 1e-7);
    std::vector<float> x(37);
    // The samples run from 0.99997 to about 1.000042 and so cross both ends of the widened range.
    for (size_t i = 0; i < x.size(); ++i) x[i] = 0.99997f + 0.000002f * i;
    for (SimdPath path : test::testSimdPaths()) {
        ScopedSimdPath forced(path);
        std::vector<float> y = runRemap(1.0f, 1.0f, 0.0f, 1.0f, x);
        for (size_t i = 0; i < x.size(); ++i) {
            double expect = clampD((x[i] - 0.99997997) / (1.00002003 - 0.99997997), 0.0, 1.0);
            // Floats just above 1 are 1.2e-7 apart, about 0.3 percent of this 4e-5 wide range, so
            // the output is coarse and needs a tolerance as wide as 0.01.
            EXPECT_NEAR(y[i], expect, 0.01) << simdPathName(path) << " at " << x[i];
        }
    }
}

TEST(RemapRange, EqualNegativeOrZeroBoundsGiveFiniteOutput) {
    std::vector<float> x = {-3.0f, -2.0f, -1.00001f, -1.0f, -0.99999f, 0.0f, 0.5f, 1.0f, 2.0f};
    // The bounds reach from zero to nearly the largest float, where a widening step that is too
    // small vanishes in rounding and one that is too large overflows.
    for (float v : {-1.0f, -2.0f, -0.5f, 0.0f, -1e-6f, -100.0f, -3.4e38f}) {
        RemapRangeParams p = remapRangeParams(v, v, 0.0f, 1.0f);
        EXPECT_TRUE(std::isfinite(p.scale) && std::isfinite(p.offset)) << "bounds " << v;
        for (SimdPath path : test::testSimdPaths()) {
            ScopedSimdPath forced(path);
            // A NaN fails both comparisons, so the range check catches it as well.
            for (float y : runRemap(v, v, 0.0f, 1.0f, x)) EXPECT_TRUE(y >= 0.0f && y <= 1.0f) << "bounds " << v;
        }
    }
}

TEST(RemapRange, EqualBoundsMapBelowToOut0AndAboveToOut1) {
    // However the empty range is widened, it stays increasing: below the bound gives out0.
    for (float v : {2.0f, 1.0f, 0.0f, -1e-6f, -0.5f, -1.0f, -2.0f, -100.0f, -1e6f}) {
        // The gap grows with the bound, and the constant 0.01 serves the bound 0. For v = 2 the
        // samples are 1.97 and 2.03, outside the widened range on either side.
        const float gap = 0.01f + std::fabs(v) * 0.01f;
        std::vector<float> x(20, v - gap);
        std::fill(x.begin() + 10, x.end(), v + gap);
        for (SimdPath path : test::testSimdPaths()) {
            ScopedSimdPath forced(path);
            std::vector<float> y = runRemap(v, v, 3.0f, 7.0f, x);
            for (size_t i = 0; i < x.size(); ++i)
                EXPECT_EQ(y[i], i < 10 ? 3.0f : 7.0f) << "bounds " << v << " " << simdPathName(path);
        }
    }
}

TEST(RemapRange, DecreasingOutputClampsToReversedRange) {
    std::vector<float> x(40);
    for (size_t i = 0; i < x.size(); ++i) x[i] = -1.0f + 0.1f * i;  // -1 .. 2.9 over [0, 2]
    std::vector<float> y = runRemap(0.0f, 2.0f, 8.0f, 4.0f, x);
    for (size_t i = 0; i < x.size(); ++i) {
        EXPECT_GE(y[i], 4.0f);
        EXPECT_LE(y[i], 8.0f);
        if (i > 0) {
            // Equality is allowed because the clamped stretches below 0 and above 2 are flat.
            EXPECT_LE(y[i], y[i - 1]);
        }
    }
    EXPECT_EQ(y.front(), 8.0f);
    EXPECT_EQ(y.back(), 4.0f);
}

TEST(SqrtAbs, ZeroGivesZeroOnEveryPath) {
    std::vector<float> x(67, 0.0f), y(67, 1.0f), z(67, 1.0f);
    // A root computed as x * rsqrt(x) turns zero into 0 * infinity, which is NaN, so zeros of both
    // signs need their own handling. The comparisons below accept either sign of zero.
    for (size_t i = 0; i < x.size(); i += 2) x[i] = -0.0f;
    for (SimdPath path : test::testSimdPaths()) {
        ScopedSimdPath forced(path);
        sqrtAbsArray(x.data(), y.data(), 67);
        scaledSqrtAbsArray(x.data(), z.data(), 3.0f, 67);
        for (size_t i = 0; i < y.size(); ++i) {
            EXPECT_EQ(y[i], 0.0f) << simdPathName(path);
            EXPECT_EQ(z[i], 0.0f) << simdPathName(path);
        }
    }
}

TEST(Attenuate, SmallDivisorsLeaveValuesUnchanged) {
    // |b| < k: the exact tail returns a as it is, the vector blocks within the rcp error.
    std::vector<float> a(37), b(37), y(37), tail(15);
    // i % 5 / 4 runs through 0, 0.25, 0.5, 0.75 and 1, so |b| is at most 0.9 and stays below k =
    // 1.
    for (size_t i = 0; i < a.size(); ++i) a[i] = 0.5f + 0.37f * i, b[i] = (i % 2 ? -0.9f : 0.9f) * (i % 5) / 4;
    for (SimdPath path : test::testSimdPaths()) {
        ScopedSimdPath forced(path);
        attenuateArray(a.data(), b.data(), y.data(), 1.0f, 37);
        for (size_t i = 0; i < a.size(); ++i) EXPECT_NEAR(y[i], a[i], a[i] * 0x1p-11) << simdPathName(path);
        // 15 elements are below every vector block, so they are all exact.
        attenuateArray(a.data(), b.data(), tail.data(), 1.0f, 15);
        // Exact equality is required here, as no approximate reciprocal may take part in the
        // scalar tail.
        for (size_t i = 0; i < tail.size(); ++i) EXPECT_EQ(tail[i], a[i]) << simdPathName(path);
    }
}

// The aligned SSE kernels check their pointers in debug builds; the public operations
// never hand them unaligned ones (the offsets above run through the unaligned kernels).
TEST(AlignedKernelsDeathTest, UnalignedPointersAreCaughtInDebugBuilds) {
#ifdef NDEBUG
    GTEST_SKIP() << "alignment checks are debug-only";
#else
    // The arrays start on a 16-byte boundary, so adding one element puts each pointer 4 bytes off.
    // 1 + 64 elements still fit into 72, which leaves alignment as the only reason for the call to
    // fail.
    alignas(16) float a[72] = {}, b[72] = {}, d[72] = {};
    const float* in[2] = {a + 1, b + 1};
    const Add op{};
    // Calls the kernel table directly, because the public operation would pick the unaligned
    // kernel for these pointers. The call runs in a child process, so the abort does not end the
    // test program.
    EXPECT_DEATH(elementwiseTableSse(true).fn[Add::kId](&op, d + 1, in, 64), "isAligned");
#endif
}

}  // namespace
}  // namespace orvo
