/*
 * Pairs each operation's block-wise vector form with a scalar form for the leftover elements. An
 * operation is a small struct holding its constants: vec() returns a lambda over vectors, tail()
 * computes one element. makeElementwiseTable turns the operation list into function pointers
 * indexed by kId, and a call through the table reaches elementwiseBlocks, which reports how far it
 * got so that the caller can finish with tail(). The unnamed namespace gives every including
 * source file its own copies, so code built for different instruction sets is not merged by the
 * linker.
 */
#pragma once
// The element-wise float array operations, each written once: a vector form over the
// traits of runtime/simd_vec.h (approximate rcp/rsqrt, no refinement) and an exact scalar
// form for the tail. The instruction-set files instantiate the vector forms into their
// kernel tables; runtime/float_array_ops.cpp runs the tails.
#include <cstddef>
#include <cstdint>
#include <utility>

#include "runtime/float_array_tables.h"
#include "runtime/simd_vec.h"

namespace orvo {
namespace {

// Id: the operation's table entry; Inputs: its source arrays; SseBlock: elements per SSE
// step (the AVX path always takes 16, two 8-wide vectors).
template <ElementwiseOp Id, int Inputs, int SseBlock>
struct OpBase {
    static constexpr int kId = static_cast<int>(Id);
    static constexpr int kInputs = Inputs;
    // Must be a multiple of the vector width, which the static_assert in elementwiseBlocks
    // enforces; the AVX path ignores it.
    static constexpr int kSseBlock = SseBlock;
    static constexpr bool kStream = false;      // streaming stores when dst is vector-aligned
    static constexpr int64_t kMinVectorN = 0;   // below this count everything is scalar
};

// The product of two floats fits a double exactly, so the tail rounds only once, on the way back
// to float.
struct Square : OpBase<ElementwiseOp::Square, 1, 16> {
    template <class VT> auto vec() const {
        return [](auto x) { return VT::mul(x, x); };
    }
    float tail(float x) const { return static_cast<float>(double(x) * x); }
};

// Uses sqrt(x) = x * (1 / sqrt(x)): for x = -4 this is 4 * 0.5 = 2. The added kMinNormal keeps the
// argument of rsqrt above zero; without it x = 0 would give 0 * infinity, a NaN, instead of 0.
struct SqrtAbs : OpBase<ElementwiseOp::SqrtAbs, 1, 8> {
    template <class VT> auto vec() const {
        auto m = VT::set1(kMinNormal);
        return [=](auto x) {
            auto ax = VT::abs(x);
            return VT::mul(ax, VT::rsqrt(VT::add(ax, m)));
        };
    }
    float tail(float x) const { return static_cast<float>(sqrtd(absd(x))); }
};

struct ScaledSqrtAbs : OpBase<ElementwiseOp::ScaledSqrtAbs, 1, 8> {
    // Operations are aggregates with an empty base, built as Op{{}, k}. Where there are several
    // constants, their declaration order must match the initialisers in the callers, since swapped
    // floats still compile.
    float k;
    template <class VT> auto vec() const {
        auto m = VT::set1(kMinNormal), kv = VT::set1(k);
        return [=](auto x) {
            auto ax = VT::abs(x);
            return VT::mul(VT::mul(VT::rsqrt(VT::add(ax, m)), ax), kv);
        };
    }
    float tail(float x) const { return static_cast<float>(k * sqrtd(absd(x))); }
};

// The vector form takes an approximate reciprocal, the tail a true division, so equal inputs can
// give slightly different results in a block and in the tail.
struct ReciprocalOffset : OpBase<ElementwiseOp::ReciprocalOffset, 1, 8> {
    float k;
    template <class VT> auto vec() const {
        auto kv = VT::set1(k);
        return [=](auto x) { return VT::rcp(VT::add(kv, x)); };
    }
    float tail(float x) const { return static_cast<float>(1.0 / (double(k) + x)); }
};

struct Scale : OpBase<ElementwiseOp::Scale, 1, 8> {
    float k;
    template <class VT> auto vec() const {
        auto kv = VT::set1(k);
        return [=](auto x) { return VT::mul(kv, x); };
    }
    float tail(float x) const { return static_cast<float>(double(k) * x); }
};

struct Multiply : OpBase<ElementwiseOp::Multiply, 2, 16> {
    template <class VT> auto vec() const {
        return [](auto a, auto b) { return VT::mul(a, b); };
    }
    float tail(float a, float b) const { return static_cast<float>(double(a) * b); }
};

struct ProductScaleAdd : OpBase<ElementwiseOp::ProductScaleAdd, 3, 4> {
    float k;
    template <class VT> auto vec() const {
        auto kv = VT::set1(k);
        return [=](auto a, auto b, auto c) { return VT::add(VT::mul(VT::mul(kv, a), b), c); };
    }
    float tail(float a, float b, float c) const { return static_cast<float>(double(k) * a * b + c); }
};

// Computes (k1 * a + k0) * b + c: with k1 = 2, k0 = 1, a = 3, b = 4 and c = 5 the result is 7 * 4
// + 5 = 33.
struct AffineMulAdd : OpBase<ElementwiseOp::AffineMulAdd, 3, 4> {
    float k1, k0;
    template <class VT> auto vec() const {
        auto k1v = VT::set1(k1), k0v = VT::set1(k0);
        return [=](auto a, auto b, auto c) {
            return VT::add(VT::mul(VT::add(VT::mul(k1v, a), k0v), b), c);
        };
    }
    float tail(float a, float b, float c) const {
        return static_cast<float>((double(k1) * a + k0) * b + c);
    }
};

struct Affine : OpBase<ElementwiseOp::Affine, 1, 8> {
    float k1, k0;
    template <class VT> auto vec() const {
        auto k1v = VT::set1(k1), k0v = VT::set1(k0);
        return [=](auto x) { return VT::add(VT::mul(k1v, x), k0v); };
    }
    float tail(float x) const { return static_cast<float>(double(k1) * x + k0); }
};

// Computes a / (k + b) with a single reciprocal per vector; k must keep the sum away from zero, or
// the quotient becomes infinite or NaN.
struct DivideOffset : OpBase<ElementwiseOp::DivideOffset, 2, 8> {
    float k;
    template <class VT> auto vec() const {
        auto kv = VT::set1(k);
        return [=](auto a, auto b) { return VT::mul(VT::rcp(VT::add(kv, b)), a); };
    }
    float tail(float a, float b) const { return static_cast<float>(a / (double(k) + b)); }
};

struct ScaledDivideAdd : OpBase<ElementwiseOp::ScaledDivideAdd, 2, 8> {
    // Streaming stores bypass the cache, which pays when the output is large and not read back at
    // once. No other operation here turns them on.
    static constexpr bool kStream = true;
    float k1, k0;
    template <class VT> auto vec() const {
        auto k1v = VT::set1(k1), k0v = VT::set1(k0);
        return [=](auto a, auto b) { return VT::add(VT::mul(VT::mul(VT::rcp(b), k1v), a), k0v); };
    }
    float tail(float a, float b) const { return static_cast<float>(k1 * (double(a) / b) + k0); }
};

struct Subtract : OpBase<ElementwiseOp::Subtract, 2, 8> {
    template <class VT> auto vec() const {
        return [](auto a, auto b) { return VT::sub(a, b); };
    }
    float tail(float a, float b) const { return static_cast<float>(double(a) - b); }
};

struct Add : OpBase<ElementwiseOp::Add, 2, 8> {
    template <class VT> auto vec() const {
        return [](auto a, auto b) { return VT::add(a, b); };
    }
    float tail(float a, float b) const { return static_cast<float>(double(a) + b); }
};

struct AddScaledOffset : OpBase<ElementwiseOp::AddScaledOffset, 2, 8> {
    float k1, k0;
    template <class VT> auto vec() const {
        auto k1v = VT::set1(k1), k0v = VT::set1(k0);
        return [=](auto a, auto b) { return VT::add(VT::add(a, VT::mul(k1v, b)), k0v); };
    }
    float tail(float a, float b) const { return static_cast<float>(a + double(k1) * b + k0); }
};

struct AddScaledSquare : OpBase<ElementwiseOp::AddScaledSquare, 2, 8> {
    float k;
    template <class VT> auto vec() const {
        auto kv = VT::set1(k);
        return [=](auto a, auto b) { return VT::add(a, VT::mul(kv, VT::mul(b, b))); };
    }
    float tail(float a, float b) const { return static_cast<float>(a + double(k) * b * b); }
};

// The weights are independent and need not add up to 1.
struct Blend : OpBase<ElementwiseOp::Blend, 2, 8> {
    float ka, kb;
    template <class VT> auto vec() const {
        auto kav = VT::set1(ka), kbv = VT::set1(kb);
        return [=](auto a, auto b) { return VT::add(VT::mul(kav, a), VT::mul(kbv, b)); };
    }
    float tail(float a, float b) const { return static_cast<float>(double(ka) * a + double(kb) * b); }
};

// max(a, b) - b equals a - b where a is larger and 0 elsewhere: a = 5, b = 3, c = 2 gives 4, while
// a = 1, b = 3 gives 0 for finite c. The tail works in single precision here, like the vector
// form.
struct RectifiedDiffMul : OpBase<ElementwiseOp::RectifiedDiffMul, 3, 4> {
    template <class VT> auto vec() const {
        return [](auto a, auto b, auto c) { return VT::mul(VT::sub(VT::max(a, b), b), c); };
    }
    float tail(float a, float b, float c) const { return (maxf(a, b) - b) * c; }
};

struct Max : OpBase<ElementwiseOp::Max, 2, 4> {
    template <class VT> auto vec() const {
        return [](auto a, auto b) { return VT::max(a, b); };
    }
    float tail(float a, float b) const { return maxf(a, b); }
};

struct Abs : OpBase<ElementwiseOp::Abs, 1, 8> {
    template <class VT> auto vec() const {
        return [](auto x) { return VT::abs(x); };
    }
    float tail(float x) const { return absf(x); }
};

// Also remapRangeMulArray, with the scale, offset and bounds of remapRangeParams().
struct ClampAffineMul : OpBase<ElementwiseOp::ClampAffineMul, 2, 8> {
    // The lower bound is applied first and the upper one last, so lo must not exceed hi, otherwise
    // every element would become hi * b.
    float k1, k0, lo, hi;
    template <class VT> auto vec() const {
        auto k1v = VT::set1(k1), k0v = VT::set1(k0), lov = VT::set1(lo), hiv = VT::set1(hi);
        return [=](auto a, auto b) {
            return VT::mul(VT::min(VT::max(VT::fmaddOpt(k1v, a, k0v), lov), hiv), b);
        };
    }
    float tail(float a, float b) const { return minf(maxf(k1 * a + k0, lo), hi) * b; }
};

// scale, offset and the ordered clamp bounds come from remapRangeParams().
struct RemapRange : OpBase<ElementwiseOp::RemapRange, 1, 8> {
    // Mapping 0..1 onto 1..0 gives scale -1, offset 1, lo 0 and hi 1: x = 0.25 becomes 0.75, and x
    // = 2 becomes -1, clamped to 0.
    float scale, offset, lo, hi;
    template <class VT> auto vec() const {
        auto sv = VT::set1(scale), ov = VT::set1(offset), lov = VT::set1(lo), hiv = VT::set1(hi);
        return [=](auto x) { return VT::min(VT::max(VT::fmaddOpt(sv, x, ov), lov), hiv); };
    }
    float tail(float x) const {
        double y = double(scale) * x + offset;
        // A NaN fails this comparison and so becomes lo rather than spreading to the output.
        y = y > lo ? y : lo;
        return static_cast<float>(y < hi ? y : hi);
    }
};

// Divides a by |b| / k once that ratio reaches 1: k = 2, b = -6, a = 9 gives 9 / 3 = 3. Below that
// the tail returns a unchanged, whereas the vector form still multiplies by an approximate
// reciprocal of 1.
struct Attenuate : OpBase<ElementwiseOp::Attenuate, 2, 16> {
    float k;
    template <class VT> auto vec() const {
        auto r = VT::rcp(VT::set1(k)), one = VT::set1(1.0f);
        return [=](auto a, auto b) { return VT::mul(VT::rcp(VT::max(VT::mul(VT::abs(b), r), one)), a); };
    }
    float tail(float a, float b) const {
        double d = absd(b) / k;
        return static_cast<float>(d >= 1.0 ? a / d : a);
    }
};

struct AttenuateSquared : OpBase<ElementwiseOp::AttenuateSquared, 2, 16> {
    float k;
    template <class VT> auto vec() const {
        auto r = VT::rcp(VT::set1(k)), one = VT::set1(1.0f);
        return [=](auto a, auto b) {
            // Clamping to 1 before squaring keeps the divisor at 1 or more, so an element is never
            // amplified beyond the error of rcp. With k = 2, b = 6 and a = 9 the ratio is 3 and
            // the result 9 / 9 = 1.
            auto d = VT::max(VT::mul(VT::abs(b), r), one);
            return VT::mul(VT::rcp(VT::mul(d, d)), a);
        };
    }
    float tail(float a, float b) const {
        double d = absd(b) / k;
        return static_cast<float>(d >= 1.0 ? a / (d * d) : a);
    }
};

// Here the ratio comes from the distance between a and b: a = 10, b = 4, k = 2 gives 6 / 2 = 3 and
// a result of 10 / 9.
struct AttenuateByDifference : OpBase<ElementwiseOp::AttenuateByDifference, 2, 8> {
    float k;
    template <class VT> auto vec() const {
        auto r = VT::rcp(VT::set1(k)), one = VT::set1(1.0f);
        return [=](auto a, auto b) {
            auto d = VT::max(VT::mul(VT::abs(VT::sub(a, b)), r), one);
            return VT::mul(VT::rcp(VT::mul(d, d)), a);
        };
    }
    float tail(float a, float b) const {
        double d = absd(double(a) - b) / k;
        return static_cast<float>(d >= 1.0 ? a / (d * d) : a);
    }
};

struct WeightedSum3 : OpBase<ElementwiseOp::WeightedSum3, 3, 8> {
    // Shorter arrays skip the table lookup in runElementwise and go straight to the tail.
    static constexpr int64_t kMinVectorN = 8;
    float k1, k2, k3;
    template <class VT> auto vec() const {
        auto k1v = VT::set1(k1), k2v = VT::set1(k2), k3v = VT::set1(k3);
        return [=](auto a, auto b, auto c) {
            return VT::fmaddOpt(k3v, c, VT::fmaddOpt(k2v, b, VT::mul(k1v, a)));
        };
    }
    // Single precision throughout, unlike most tails here, and summed in the same order as the
    // vector form.
    float tail(float a, float b, float c) const { return k1 * a + k2 * b + k3 * c; }
};

// Carries the operation types as a parameter pack only; it has no data, and slots are chosen by
// kId, so the listing order does not matter.
template <class... Ops>
struct OpList {};

using AllElementwiseOps =
    OpList<Square, SqrtAbs, ScaledSqrtAbs, ReciprocalOffset, Scale, Multiply, ProductScaleAdd,
           AffineMulAdd, Affine, DivideOffset, ScaledDivideAdd, Subtract, Add, AddScaledOffset,
           AddScaledSquare, Blend, RectifiedDiffMul, Max, Abs, ClampAffineMul, RemapRange,
           Attenuate, AttenuateSquared, AttenuateByDifference, WeightedSum3>;

// The vector part of one operation: whole blocks from element 0; returns how many elements
// it wrote (the caller computes the rest with the exact tail). Each block reads all of its
// inputs before it writes, so dst may be one of the sources.
template <class VT, class Op, size_t... I>
int64_t elementwiseBlocks(const Op& op, float* dst, const float* const* in, int64_t n,
                          std::index_sequence<I...>) {
    // With 8-wide vectors a block is 2 steps of 8; with 4-wide ones a block of 4 is 1 step and a
    // block of 16 is 4 steps.
    constexpr int kBlock = VT::W == 8 ? 16 : Op::kSseBlock;
    constexpr int kSteps = kBlock / VT::W;
    static_assert(kSteps >= 1 && kBlock % VT::W == 0);
    if (n < kBlock) return 0;
    if constexpr (VT::kAligned) {
        ORVO_DEBUG_ASSERT(isAligned(dst, 16));
        ORVO_DEBUG_ASSERT((isAligned(in[I], 16) && ...));
    }
    // Built once, outside the loop, so the constants are broadcast to vectors a single time per
    // call.
    const auto f = op.template vec<VT>();
    // One test is enough because dst advances by whole vectors and keeps its alignment.
    const bool streaming = Op::kStream && isAligned(dst, VT::kStreamAlign);
    int64_t i = 0;
    // For n = 37 and blocks of 16, two blocks run and 32 is returned, leaving 5 elements to the
    // tail.
    for (; i + kBlock <= n; i += kBlock) {
        typename VT::V r[kSteps];
        // The pack expands to one load per source. All steps finish before the stores below, which
        // allows dst to equal a source; a dst shifted a few elements ahead of a source would
        // overwrite values the next block still has to read.
        for (int s = 0; s < kSteps; ++s) r[s] = f(VT::load(in[I] + i + s * VT::W)...);
        if (streaming) {
            for (int s = 0; s < kSteps; ++s) VT::stream(dst + i + s * VT::W, r[s]);
        } else {
            for (int s = 0; s < kSteps; ++s) VT::store(dst + i + s * VT::W, r[s]);
        }
    }
    // Streaming stores are weakly ordered: fence them before another thread may read dst.
    if (streaming) _mm_sfence();
    return i;
}

// Gives every operation the same signature by erasing its type. The pointer must refer to the very
// Op whose kId selected the slot, and in must hold at least kInputs pointers; runElementwise takes
// both from one Op.
template <class VT, class Op>
int64_t elementwiseKernel(const void* op, float* dst, const float* const* in, int64_t n) {
    return elementwiseBlocks<VT>(*static_cast<const Op*>(op), dst, in, n,
                                 std::make_index_sequence<Op::kInputs>{});
}

template <class VT, class... Ops>
ElementwiseTable makeElementwiseTable(OpList<Ops...>) {
    // This compares counts only, so each operation must be listed exactly once and have an Id of
    // its own for every slot to be filled.
    static_assert(sizeof...(Ops) == static_cast<size_t>(ElementwiseOp::Count), "an operation has no kernel");
    ElementwiseTable t{};
    ((t.fn[Ops::kId] = &elementwiseKernel<VT, Ops>), ...);
    return t;
}

}  // namespace
}  // namespace orvo
