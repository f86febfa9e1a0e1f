// AVX kernel table with fused multiply-adds for the operations that have a fused form.
#include "runtime/float_array_kernels.h"

namespace orvo {

const ElementwiseTable& elementwiseTableFma() {
    static const ElementwiseTable table = makeElementwiseTable<VecAvxFma>(AllElementwiseOps{});
    return table;
}

}  // namespace orvo
