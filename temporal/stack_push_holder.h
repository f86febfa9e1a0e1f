#pragma once
// A push holder: a scratch stack and the number of frames pushed through the holder, so
// that its owner pops exactly those frames on every way out. ScopedStackPushes is the
// local form whose destructor pops them, also when an exception passes.
#include <cstdint>
#include <initializer_list>

#include "runtime/memory_stack.h"

namespace orvo {

struct StackPushHolder {
    GrowingMemoryStack* stack = nullptr;
    int64_t pushCount = 0;
};

// One frame of the holder's stack holding every requested buffer (runtime pushBlocks),
// counted in the holder. Returns the frame's block.
void* pushBlocks(StackPushHolder& holder, uint32_t tag, std::initializer_list<StackBlockRequest> requests);

// Pops every frame the holder counted, newest first, and sets the count to 0.
void popPushedBlocks(StackPushHolder& holder);

class ScopedStackPushes {
public:
    explicit ScopedStackPushes(GrowingMemoryStack& stack) { holder_.stack = &stack; }
    ~ScopedStackPushes() { popPushedBlocks(holder_); }
    ScopedStackPushes(const ScopedStackPushes&) = delete;
    ScopedStackPushes& operator=(const ScopedStackPushes&) = delete;

    void* push(uint32_t tag, std::initializer_list<StackBlockRequest> requests) {
        return pushBlocks(holder_, tag, requests);
    }
    // Pops the frames now (the destructor then pops nothing).
    void popAll() { popPushedBlocks(holder_); }
    int64_t pushCount() const { return holder_.pushCount; }

private:
    StackPushHolder holder_;
};

}  // namespace orvo
