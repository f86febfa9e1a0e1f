// SSE2 kernel tables of the array operations (the x86-64 baseline).
#include "runtime/array_reduction_kernels.h"
#include "runtime/float_array_kernels.h"

namespace orvo {

// Builds each function table on first call and hands out references that stay valid from then on.
// The aligned flag chooses between two instantiations of the same kernels.
const ElementwiseTable& elementwiseTableSse(bool aligned) {
    static const ElementwiseTable alignedTable = makeElementwiseTable<VecSse<true>>(AllElementwiseOps{});
    static const ElementwiseTable unalignedTable = makeElementwiseTable<VecSse<false>>(AllElementwiseOps{});
    return aligned ? alignedTable : unalignedTable;
}

const ReductionTable& reductionTableSse(bool aligned) {
    static const ReductionTable alignedTable = makeReductionTable<VecSse<true>>();
    static const ReductionTable unalignedTable = makeReductionTable<VecSse<false>>();
    return aligned ? alignedTable : unalignedTable;
}

const IntSearchTable& intSearchTableSse2() {
    // Fills the counting entries only; both distance entries are null, so a caller has to test
    // them before calling.
    static const IntSearchTable table = makeIntCountTable<VecISse2>();
    return table;
}

}  // namespace orvo
