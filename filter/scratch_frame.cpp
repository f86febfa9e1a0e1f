/*
 * Collects output pointers with their sizes first, then takes one block for the padded total and
 * points each output into it. The destructor pops the stack only after a push, so nested frames on
 * one stack must end in reverse order.
 */
#include "filter/scratch_frame.h"

#include "runtime/fatal_error.h"
#include "runtime/memory_stack.h"

namespace orvo {
namespace {

// Sizes of 100 and 200 bytes become 128 and 256: offsets 0 and 128, total 384.
inline int64_t roundUp128(int64_t bytes) { return (bytes + 127) & ~int64_t{127}; }

}  // namespace

void ScratchFrame::addRaw(void** out, int64_t bytes) {
    ORVO_CHECK(!pushed_ && count_ < kMaxBuffers && bytes >= 0, 0x6D2F1A01u, count_);
    outs_[count_] = out;
    sizes_[count_] = bytes;
    ++count_;
}

void* ScratchFrame::push() {
    ORVO_CHECK(!pushed_, 0x6D2F1A02u, count_);
    int64_t total = 0;
    for (int i = 0; i < count_; ++i) total += roundUp128(sizes_[i]);
    auto* base = static_cast<uint8_t*>(pushSingleBlock(stack_, total, tag_));
    pushed_ = true;
    int64_t offset = 0;
    for (int i = 0; i < count_; ++i) {
        *outs_[i] = sizes_[i] > 0 ? base + offset : nullptr;
        offset += roundUp128(sizes_[i]);
    }
    return total > 0 ? base : nullptr;
}

ScratchFrame::~ScratchFrame() {
    if (pushed_) popBlock(stack_);
}

}  // namespace orvo
