#pragma once
// Large memory blocks straight from the system (so that they return to it when freed).
#include <cstddef>

namespace orvo::os {

// The system's page size.
size_t pageSize();

// Committed read-write memory of at least bytes bytes, page aligned and zero-filled; null
// when the system refuses.
void* allocateSystemMemory(size_t bytes);

// Gives back a block of allocateSystemMemory; bytes is the size that was asked for.
void freeSystemMemory(void* block, size_t bytes);

}  // namespace orvo::os
