// SSE4.1 kernel table of the integer searches (the unsigned minimum needs SSE4.1).
#include "runtime/array_reduction_kernels.h"

namespace orvo {

const IntSearchTable& intSearchTableSse41() {
    static const IntSearchTable table = makeIntSearchTable<VecISse41>();
    return table;
}

}  // namespace orvo
