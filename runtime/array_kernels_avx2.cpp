// AVX2 kernel table of the integer searches.
#include "runtime/array_reduction_kernels.h"

namespace orvo {

const IntSearchTable& intSearchTableAvx2() {
    static const IntSearchTable table = makeIntSearchTable<VecIAvx2>();
    return table;
}

}  // namespace orvo
