#pragma once
// Kernel tables of the array operations, one per vector path. Each table is filled in the
// source file of its instruction set (array_kernels_sse2.cpp, _sse41, _avx, _fma, _avx2)
// from the templates of runtime/float_array_kernels.h and runtime/array_reduction_kernels.h;
// the public operations pick a table from simdPath() and finish with the exact scalar tail.
#include <cstdint>

namespace orvo {

enum class ElementwiseOp : int {
    Square, SqrtAbs, ScaledSqrtAbs, ReciprocalOffset, Scale, Multiply, ProductScaleAdd,
    AffineMulAdd, Affine, DivideOffset, ScaledDivideAdd, Subtract, Add, AddScaledOffset,
    AddScaledSquare, Blend, RectifiedDiffMul, Max, Abs, ClampAffineMul, RemapRange,
    Attenuate, AttenuateSquared, AttenuateByDifference, WeightedSum3,
    Count
};

// Runs the vector blocks of one operation from element 0 and returns how many elements
// were written. op points to the operation's parameter record, in to its source arrays.
using ElementwiseKernel = int64_t (*)(const void* op, float* dst, const float* const* in, int64_t n);

struct ElementwiseTable {
    ElementwiseKernel fn[static_cast<int>(ElementwiseOp::Count)];
};

struct ReductionTable {
    // Vector part of minMaxArray: folds the first (returned) elements into *mn and *mx.
    int64_t (*minMax)(const float* src, int64_t n, float* mn, float* mx);
    // Single-precision sum of x (or of (x - mean)^2 when squares) over one chunk of at
    // most 2048 elements, its last elements included.
    float (*chunkSum)(const float* src, int64_t n, float mean, bool squares);
    // Vector part of countAtMostArray: adds the elements x <= t among the first (returned)
    // elements to *count.
    int64_t (*countAtMost)(const float* src, float t, int64_t n, int64_t* count);
    float (*rmsBlock32)(const float* block, int64_t rowStepBytes, float mean);
};

struct IntSearchTable {
    // Vector parts: count elements x > t (countAbove) or x < t (countBelow) among the
    // first (returned) elements, adding to *count.
    int64_t (*countAbove)(const int32_t* src, int32_t t, int64_t n, int64_t* count);
    int64_t (*countBelow)(const int32_t* src, int32_t t, int64_t n, int64_t* count);
    // Vector parts of the bounded searches: fold the unsigned distance to the bound of each
    // qualifying element (all ones for the others) into *minDistance. Null where the
    // instruction set has no unsigned minimum (SSE2).
    int64_t (*minDistanceAtMost)(const int32_t* src, int32_t bound, int64_t n, uint32_t* minDistance);
    int64_t (*minDistanceAtLeast)(const int32_t* src, int32_t bound, int64_t n, uint32_t* minDistance);
};

const ElementwiseTable& elementwiseTableSse(bool aligned);
const ElementwiseTable& elementwiseTableAvx();
const ElementwiseTable& elementwiseTableFma();
const ReductionTable& reductionTableSse(bool aligned);
const ReductionTable& reductionTableAvx();
const IntSearchTable& intSearchTableSse2();
const IntSearchTable& intSearchTableSse41();
const IntSearchTable& intSearchTableAvx2();

}  // namespace orvo
