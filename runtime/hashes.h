#pragma once
// Fixed 64-bit hashes of byte buffers and texts: keys of caches, content stamps of images,
// keys of benchmark configurations. Values are only compared within one run, but their
// constants are fixed so that every run gives the same keys.
#include <cstddef>
#include <cstdint>

namespace orvo {

// 64-bit hash of n bytes, eight bytes per step.
uint64_t hashBuffer(const void* data, size_t n);

// hashBuffer of the text without its terminator; a null text has its own fixed value.
uint64_t hashString(const char* text);

// 64-bit hash of n bytes for whole image planes: 64-byte blocks are digested four 128-bit
// lanes at a time, the rest as in hashBuffer. Takes the vector form unless the scalar path
// is forced (ScopedSimdPath); both forms give the same value.
uint64_t hashBlocks(const void* data, size_t n);

// The scalar form of hashBlocks (the reference the vector form is held to).
uint64_t hashBlocksScalar(const void* data, size_t n);

}  // namespace orvo
