#pragma once
// Helpers for tests of the vectorised primitives: every vector path of this machine in
// turn, and buffers at chosen byte offsets with guard bytes around them.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "runtime/simd_path.h"

namespace orvo::test {

// Runs the CPU detection once (tests start without the program's start-up) and returns
// every path this processor can run, widest first.
std::vector<SimdPath> testSimdPaths();

// A byte buffer that starts `offset` bytes after a 64-byte boundary, with guard bytes of a
// known pattern before and after it. Under AddressSanitizer the guard after the buffer is
// poisoned as well, so reads past the end are caught too.
class GuardedBuffer {
public:
    GuardedBuffer(size_t bytes, size_t offset);
    ~GuardedBuffer();
    GuardedBuffer(const GuardedBuffer&) = delete;
    GuardedBuffer& operator=(const GuardedBuffer&) = delete;

    uint8_t* bytes() { return base_ + offset_; }
    float* floats() { return reinterpret_cast<float*>(bytes()); }
    int32_t* ints() { return reinterpret_cast<int32_t*>(bytes()); }
    size_t size() const { return bytes_; }
    // Whether the guard bytes on both sides still hold their pattern.
    bool guardsIntact() const;

    static constexpr size_t kGuard = 64;
    static constexpr uint8_t kGuardByte = 0xA5;

private:
    uint8_t* base_;
    size_t bytes_, offset_;
};

// Float buffer helper: n floats at byte offset `offset`, filled from values (or with a
// canary NaN when values is null).
class GuardedFloats : public GuardedBuffer {
public:
    GuardedFloats(int64_t n, size_t offset, const float* values = nullptr);
    float* data() { return floats(); }
    float& operator[](int64_t i) { return floats()[i]; }
    static float canary();
};

}  // namespace orvo::test
