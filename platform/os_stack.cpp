/*
 * Collects return addresses and the program's load address, and prints pointers in fixed-width
 * hex.
 */
#include "platform/os_stack.h"

#include <execinfo.h>
#include <link.h>

#include <cstdio>

namespace orvo::os {

namespace {
int firstModule(struct dl_phdr_info* info, size_t, void* data) {
    *static_cast<uintptr_t*>(data) = static_cast<uintptr_t>(info->dlpi_addr);
    return 1;  // the first entry is the program itself
}
}  // namespace

uint16_t captureStack(void** frames, uint32_t count, uintptr_t* loadAddress) {
    if (loadAddress) {
        uintptr_t base = 0;
        dl_iterate_phdr(firstModule, &base);
        *loadAddress = base;
    }
    // The load address is already stored by now, so a null frames or zero count can ask for it
    // alone.
    if (!frames || count == 0) return 0;
    if (count > 62) count = 62;
    int n = backtrace(frames, static_cast<int>(count));
    return static_cast<uint16_t>(n < 0 ? 0 : n);
}

void formatPointer(char* buf, uintptr_t value) {
    // 17 is 16 digits plus the terminator: 0x1F prints as 000000000000001F.
    std::snprintf(buf, 17, "%016llX", static_cast<unsigned long long>(value));
}

}  // namespace orvo::os
