#pragma once
// Stack capture: return addresses of the calling thread and the program's load address.
#include <cstdint>

namespace orvo::os {

// Writes at most min(count, 62) return addresses, innermost first, into frames and the
// load address of the program module into *loadAddress. Returns the number written.
uint16_t captureStack(void** frames, uint32_t count, uintptr_t* loadAddress);

// Pointers in reports: 16 upper-case hex digits, the same on every platform.
// buf must hold at least 17 bytes.
void formatPointer(char* buf, uintptr_t value);

}  // namespace orvo::os
