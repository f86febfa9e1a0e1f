/*
 * Maps and unmaps anonymous pages directly, bypassing the heap; the page size is queried once and
 * cached.
 */
#include "platform/os_memory.h"

#include <sys/mman.h>
#include <unistd.h>

namespace orvo::os {

size_t pageSize() {
    static const size_t size = [] {
        long v = sysconf(_SC_PAGESIZE);
        return v > 0 ? static_cast<size_t>(v) : size_t{4096};
    }();
    return size;
}

void* allocateSystemMemory(size_t bytes) {
    // mmap rejects a zero length, so null is returned without asking.
    if (bytes == 0) return nullptr;
    void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return p == MAP_FAILED ? nullptr : p;
}

void freeSystemMemory(void* block, size_t bytes) {
    if (block) munmap(block, bytes);
}

}  // namespace orvo::os
