/*
 * Counts the frames pushed through a holder, raising the count only after a push returns, so a
 * push that throws is never popped.
 */
#include "temporal/stack_push_holder.h"

#include "runtime/fatal_error.h"

namespace orvo {

void* pushBlocks(StackPushHolder& holder, uint32_t tag, std::initializer_list<StackBlockRequest> requests) {
    ORVO_CHECK(holder.stack != nullptr, 0x26722F0u, tag);
    void* block = pushBlocks(*holder.stack, tag, requests);
    ++holder.pushCount;
    return block;
}

void popPushedBlocks(StackPushHolder& holder) {
    for (; holder.pushCount > 0; --holder.pushCount) popBlock(*holder.stack);
}

}  // namespace orvo
