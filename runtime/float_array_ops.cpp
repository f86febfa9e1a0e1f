#include "runtime/float_array_ops.h"

#include <cfloat>

#include "runtime/float_array_kernels.h"
#include "runtime/simd_path.h"

namespace orvo {

namespace {

// The kernel table of the current path for these arrays; null on the scalar path.
template <class... P>
const ElementwiseTable* elementwiseTableFor(const P*... p) {
    const SimdPath path = simdPath();
    switch (path) {
        case SimdPath::AvxFma: return &elementwiseTableFma();
        case SimdPath::Avx: return &elementwiseTableAvx();
        case SimdPath::SseAligned:
        case SimdPath::SseUnaligned: {
            bool aligned = path == SimdPath::SseAligned && (isAligned(p, 16) && ...);
            return &elementwiseTableSse(aligned);
        }
        case SimdPath::Scalar: break;
    }
    return nullptr;
}

// Vector blocks from the table of the current path, then the exact scalar tail.
template <class Op, class... In>
void runElementwise(const Op& op, float* dst, int64_t n, const In*... in) {
    static_assert(sizeof...(In) == Op::kInputs);
    if (n <= 0) return;
    int64_t done = 0;
    if (n >= Op::kMinVectorN) {
        if (const ElementwiseTable* t = elementwiseTableFor(dst, in...)) {
            const float* sources[] = {in...};
            done = t->fn[Op::kId](&op, dst, sources, n);
        }
    }
    for (int64_t i = done; i < n; ++i) dst[i] = op.tail(in[i]...);
}

}  // namespace

void squareArray(const float* src, float* dst, int64_t n) { runElementwise(Square{}, dst, n, src); }

void sqrtAbsArray(const float* src, float* dst, int64_t n) { runElementwise(SqrtAbs{}, dst, n, src); }

void scaledSqrtAbsArray(const float* src, float* dst, float k, int64_t n) {
    runElementwise(ScaledSqrtAbs{{}, k}, dst, n, src);
}

void reciprocalOffsetArray(const float* src, float* dst, float k, int64_t n) {
    runElementwise(ReciprocalOffset{{}, k}, dst, n, src);
}

void scaleArray(const float* src, float* dst, float k, int64_t n) { runElementwise(Scale{{}, k}, dst, n, src); }

void multiplyArrays(const float* a, const float* b, float* dst, int64_t n) {
    runElementwise(Multiply{}, dst, n, a, b);
}

void productScaleAddArray(const float* a, const float* b, const float* c, float* dst, float k, int64_t n) {
    runElementwise(ProductScaleAdd{{}, k}, dst, n, a, b, c);
}

void affineMulAddArray(const float* a, const float* b, const float* c, float* dst, float k1, float k0,
                       int64_t n) {
    runElementwise(AffineMulAdd{{}, k1, k0}, dst, n, a, b, c);
}

void affineArray(const float* src, float* dst, float k1, float k0, int64_t n) {
    runElementwise(Affine{{}, k1, k0}, dst, n, src);
}

void divideOffsetArray(const float* a, const float* b, float* dst, float k, int64_t n) {
    runElementwise(DivideOffset{{}, k}, dst, n, a, b);
}

void scaledDivideAddArray(const float* a, const float* b, float* dst, float k1, float k0, int64_t n) {
    runElementwise(ScaledDivideAdd{{}, k1, k0}, dst, n, a, b);
}

void subtractArrays(const float* a, const float* b, float* dst, int64_t n) {
    runElementwise(Subtract{}, dst, n, a, b);
}

void addArrays(const float* a, const float* b, float* dst, int64_t n) { runElementwise(Add{}, dst, n, a, b); }

void addScaledOffsetArray(const float* a, const float* b, float* dst, float k1, float k0, int64_t n) {
    runElementwise(AddScaledOffset{{}, k1, k0}, dst, n, a, b);
}

void addScaledSquareArray(const float* a, const float* b, float* dst, float k, int64_t n) {
    runElementwise(AddScaledSquare{{}, k}, dst, n, a, b);
}

void blendArrays(const float* a, const float* b, float* dst, float ka, float kb, int64_t n) {
    runElementwise(Blend{{}, ka, kb}, dst, n, a, b);
}

void rectifiedDiffMulArray(const float* a, const float* b, const float* c, float* dst, int64_t n) {
    runElementwise(RectifiedDiffMul{}, dst, n, a, b, c);
}

void maxArrays(const float* a, const float* b, float* dst, int64_t n) { runElementwise(Max{}, dst, n, a, b); }

void absArray(const float* src, float* dst, int64_t n) { runElementwise(Abs{}, dst, n, src); }

void clampAffineMulArray(const float* a, const float* b, float* dst, float k1, float k0, float lo, float hi,
                         int64_t n) {
    runElementwise(ClampAffineMul{{}, k1, k0, lo, hi}, dst, n, a, b);
}

RemapRangeParams remapRangeParams(float in0, float in1, float out0, float out1) {
    const float diff = in1 - in0;
    // A range that is empty or too narrow for a stable scale is widened a little. The test
    // is relative to in1 itself (as the callers expect).
    if (diff <= in1 * 0.00001f) {
        in0 = 0.99999f * in0 - 0.00001f;
        in1 = 1.00001f * in1 + 0.00001f;
    } else if (diff == 0.0f) {
        // Equal negative bounds, which the relative test lets through: widen around the value
        // by the same relative and absolute steps, so that the scale never divides by zero
        // and values below the bound still map to out0 (scaling a negative bound by 0.99999
        // and 1.00001 would swap the ends of the range).
        const float step = 0.00001f - in1 * 0.00001f;
        in0 = in0 - step > -FLT_MAX ? in0 - step : -FLT_MAX;
        in1 += step;
    }
    // Ends that still coincide after widening (a reversed range close to -1) are moved
    // apart by the absolute step.
    if (in1 - in0 == 0.0f) {
        in0 -= 0.00001f;
        in1 += 0.00001f;
    }
    RemapRangeParams p;
    p.scale = (out1 - out0) / (in1 - in0);
    p.offset = out0 - in0 * p.scale;
    p.lo = out0 < out1 ? out0 : out1;
    p.hi = out0 < out1 ? out1 : out0;
    return p;
}

void remapRangeArray(const float* src, float* dst, float in0, float in1, float out0, float out1, int64_t n) {
    RemapRangeParams p = remapRangeParams(in0, in1, out0, out1);
    runElementwise(RemapRange{{}, p.scale, p.offset, p.lo, p.hi}, dst, n, src);
}

void remapRangeMulArray(const float* a, const float* b, float* dst, float in0, float in1, float out0,
                        float out1, int64_t n) {
    RemapRangeParams p = remapRangeParams(in0, in1, out0, out1);
    runElementwise(ClampAffineMul{{}, p.scale, p.offset, p.lo, p.hi}, dst, n, a, b);
}

void attenuateArray(const float* a, const float* b, float* dst, float k, int64_t n) {
    runElementwise(Attenuate{{}, k}, dst, n, a, b);
}

void attenuateSquaredArray(const float* a, const float* b, float* dst, float k, int64_t n) {
    runElementwise(AttenuateSquared{{}, k}, dst, n, a, b);
}

void attenuateByDifferenceArray(const float* a, const float* b, float* dst, float k, int64_t n) {
    runElementwise(AttenuateByDifference{{}, k}, dst, n, a, b);
}

void weightedSum3Arrays(const float* a, const float* b, const float* c, float k1, float k2, float k3,
                        float* dst, int64_t n) {
    runElementwise(WeightedSum3{{}, k1, k2, k3}, dst, n, a, b, c);
}

}  // namespace orvo
