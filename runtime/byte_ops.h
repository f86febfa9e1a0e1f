#pragma once
// Vectorised byte copy and pattern fill, with AVX, SSE and scalar paths chosen at every
// call from simdPath(). Byte counts are signed 64-bit; zero or less does nothing.
#include <cstdint>

namespace orvo {

enum CopyMode : int {
    kCopyNormal = 0,     // ordinary stores
    kCopyStreaming = 1,  // streaming (cache-bypassing) stores when dst is 16-byte aligned
    kCopyLarge = 2,      // non-temporal prefetch of the source ahead of 64-byte blocks
};

// Copies nBytes from src to dst, first byte first (the ranges must not overlap). A copy
// with streaming stores ends with a store fence, so other threads may read dst afterwards.
void copyBytes(void* dst, const void* src, int64_t nBytes, int mode);

// Fills nBytes with the repeated 4-byte value at pattern; a last partial group takes the
// pattern's first bytes in order.
void fillPattern(void* dst, const void* pattern, int64_t nBytes);

}  // namespace orvo
