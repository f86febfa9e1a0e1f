#pragma once
// The program-wide reporter of violated internal conditions.
//
// Two sorts of check sites:
//  - reporting: fatalError() shows the box and the caller goes on;
//  - fatal: fatalErrorExit() shows the box, flushes the log and ends the process with
//    exit code 3. ORVO_CHECK is the fatal check, ORVO_REPORT the reporting one.
// ID1 is a 32-bit constant per check site, ID2 a 64-bit context value.
#include <cstddef>
#include <cstdint>
#include <string>

namespace orvo {

constexpr int kFatalExitCode = 3;
constexpr size_t kFatalTextSize = 2048;

// Builds the report text exactly as the box shows it (head, stack table, load address);
// frames/loadAddress are passed in so tests can format a known stack.
std::string formatFatalReport(const char* title, const char* message, const char* functionName,
                              int64_t line, uint64_t id1, uint64_t id2, void* const* frames,
                              uint32_t frameCount, uintptr_t loadAddress);

// Reporting form: shows the box (text on stderr) and returns.
void fatalError(const char* title, const char* message, const char* functionName, int64_t line,
                uint64_t id1, uint64_t id2);

// Fatal form: reports as fatalError, then ends the process with kFatalExitCode.
[[noreturn]] void fatalErrorExit(const char* title, const char* message, const char* functionName,
                                 int64_t line, uint64_t id1, uint64_t id2);

}  // namespace orvo

// Fatal check: the caller never continues when cond is false.
#define ORVO_CHECK(cond, id1, id2)                                                      \
    do {                                                                                \
        if (!(cond)) ::orvo::fatalErrorExit("Assertion failed", nullptr, nullptr, 0,    \
                                            static_cast<uint64_t>(id1),                 \
                                            static_cast<uint64_t>(id2));                \
    } while (0)

// Fatal check with a message of its own.
#define ORVO_CHECK_MSG(cond, msg, id1, id2)                                             \
    do {                                                                                \
        if (!(cond)) ::orvo::fatalErrorExit("Assertion failed", (msg), nullptr, 0,      \
                                            static_cast<uint64_t>(id1),                 \
                                            static_cast<uint64_t>(id2));                \
    } while (0)

// Reporting check: shows the report when cond is false and goes on.
#define ORVO_REPORT(cond, id1, id2)                                                     \
    do {                                                                                \
        if (!(cond)) ::orvo::fatalError("Assertion failed", nullptr, nullptr, 0,        \
                                        static_cast<uint64_t>(id1),                     \
                                        static_cast<uint64_t>(id2));                    \
    } while (0)

// Preconditions of hot loops (alignment, minimum counts): checked in debug builds only.
#ifndef NDEBUG
#define ORVO_DEBUG_ASSERT(cond) ORVO_CHECK_MSG(cond, #cond, 0xDEB0A55Eu, __LINE__)
#else
#define ORVO_DEBUG_ASSERT(cond) ((void)0)
#endif
