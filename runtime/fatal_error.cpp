/*
 * Builds a failure report in a fixed stack buffer and shows it in a message box. fatalError
 * captures the stack, formatFatalReport lays out head, frames and load address by repeated
 * appends, and fatalErrorExit adds the end of the process. Appends past the capacity are cut, so a
 * very long message costs the end of the report first.
 */
#include "runtime/fatal_error.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "platform/os_process.h"
#include "platform/os_stack.h"

namespace orvo {

namespace {

// Appends formatted text to buf (capacity kFatalTextSize), truncating so that the whole
// text with its terminator stays within the buffer.
void appendf(char* buf, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
void appendf(char* buf, const char* fmt, ...) {
    // The terminator marks where to append, so buf must already hold a terminated string;
    // formatFatalReport sets buf[0] for that before its first append.
    size_t used = std::strlen(buf);
    if (used + 1 >= kFatalTextSize) return;
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(buf + used, kFatalTextSize - used, fmt, ap);
    va_end(ap);
}

void appendText(char* buf, const char* text) { appendf(buf, "%s", text); }

}  // namespace

std::string formatFatalReport(const char* title, const char* message, const char* functionName,
                              int64_t line, uint64_t id1, uint64_t id2, void* const* frames,
                              uint32_t frameCount, uintptr_t loadAddress) {
    if (!title) title = "";
    const char* msg = (message && *message) ? message : title;
    char buf[kFatalTextSize];
    buf[0] = 0;
    if (functionName && line >= 0) {
        appendf(buf, "Line: %lld Func: %s\nError: %s\nID1: 0x%llX ID2: 0x%llX",
                static_cast<long long>(line), functionName, msg,
                static_cast<unsigned long long>(id1), static_cast<unsigned long long>(id2));
    } else {
        appendf(buf, "Error: %s\nID1: 0x%llX ID2: 0x%llX", msg,
                static_cast<unsigned long long>(id1), static_cast<unsigned long long>(id2));
    }
    appendText(buf, "\n\nStack Trace:");
    uint32_t n = frameCount;
    // Rounded up, with frames numbered down the columns: 7 frames give 3 rows, row 0 shows frames
    // 0, 3 and 6, and row 1 shows 1, 4 and a null cell for 7.
    uint32_t rows = (n + 2) / 3;
    for (uint32_t i = 0; i < rows; ++i) {
        // A cell past the captured frames shows a null pointer: the table always has
        // three full columns.
        char cells[3][17];
        for (uint32_t c = 0; c < 3; ++c) {
            uint32_t k = c * rows + i;
            os::formatPointer(cells[c], k < n ? reinterpret_cast<uintptr_t>(frames[k]) : 0);
        }
        char piece[128];
        std::snprintf(piece, sizeof piece, "\n%02u:%s|%02u:%s|%02u:%s", i, cells[0], rows + i,
                      cells[1], 2 * rows + i, cells[2]);
        appendText(buf, piece);
    }
    char addr[17];
    os::formatPointer(addr, loadAddress);
    appendf(buf, "\nLoad Address: %s", addr);
    return std::string(buf);
}

void fatalError(const char* title, const char* message, const char* functionName, int64_t line,
                uint64_t id1, uint64_t id2) {
    void* frames[60];
    uintptr_t load = 0;
    // At most 60 frames, so at most 20 rows, and the indices stay within two digits.
    uint16_t n = os::captureStack(frames, 60, &load);
    std::string text = formatFatalReport(title, message, functionName, line, id1, id2, frames, n, load);
    os::showMessageBox(title ? title : "", text.c_str());
}

void fatalErrorExit(const char* title, const char* message, const char* functionName, int64_t line,
                    uint64_t id1, uint64_t id2) {
    fatalError(title, message, functionName, line, id1, id2);
    os::terminateProcess(kFatalExitCode);
}

}  // namespace orvo
