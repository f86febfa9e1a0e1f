#pragma once
// The AVX blocks of copyBytes and fillPattern (defined in byte_ops_avx.cpp).
#include <cstdint>

namespace orvo {

// Copies whole 64-byte blocks with unaligned AVX loads; stream uses streaming stores (dst
// must then be 32-byte aligned, and the caller fences), prefetch reads 256 bytes ahead
// non-temporally while more than 256 bytes remain. Returns the bytes copied.
int64_t copyBlocks64Avx(uint8_t* dst, const uint8_t* src, int64_t n, bool stream, bool prefetch);

// Fills whole 64-byte blocks with the 4-byte pattern; returns the bytes written.
int64_t fillBlocks64Avx(uint8_t* dst, uint32_t pattern, int64_t n);

}  // namespace orvo
