// AVX kernel tables of the array operations.
#include "runtime/array_reduction_kernels.h"
#include "runtime/float_array_kernels.h"

namespace orvo {

const ElementwiseTable& elementwiseTableAvx() {
    static const ElementwiseTable table = makeElementwiseTable<VecAvx>(AllElementwiseOps{});
    return table;
}

const ReductionTable& reductionTableAvx() {
    static const ReductionTable table = makeReductionTable<VecAvx>();
    return table;
}

}  // namespace orvo
