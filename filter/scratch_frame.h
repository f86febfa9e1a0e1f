#pragma once
// One frame of a worker's scratch stack holding several buffers carved from one block,
// popped when the guard leaves scope (normal end, cancellation or exception).
//
//   ScratchFrame frame(stack, tag);
//   frame.add(&a, bytesA);   // each size rounded up to 128 bytes
//   frame.add(&b, bytesB);
//   frame.push();            // a, b now point into the block (null for a size of 0)
#include <cstdint>

namespace orvo {

struct GrowingMemoryStack;

class ScratchFrame {
public:
    ScratchFrame(GrowingMemoryStack& stack, uint32_t tag) : stack_(stack), tag_(tag) {}
    ~ScratchFrame();
    ScratchFrame(const ScratchFrame&) = delete;
    ScratchFrame& operator=(const ScratchFrame&) = delete;

    template <class T>
    void add(T** out, int64_t bytes) {
        addRaw(reinterpret_cast<void**>(out), bytes);
    }
    // Pushes the frame and hands out the buffers; returns the block (null when all sizes
    // are 0). May be called once.
    void* push();

private:
    static constexpr int kMaxBuffers = 48;
    void addRaw(void** out, int64_t bytes);

    GrowingMemoryStack& stack_;
    uint32_t tag_;
    int count_ = 0;
    bool pushed_ = false;
    void** outs_[kMaxBuffers] = {};
    int64_t sizes_[kMaxBuffers] = {};
};

}  // namespace orvo
