#pragma once
// The error log: non-fatal error texts (GPU errors, rejected input frames) shown to the
// user and passed to the program's log. There is no separate console window here: the texts
// go to the standard output, flushed in order with the program's own output, and to the
// installed hook.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

namespace orvo {

constexpr size_t kErrorLogTextSize = 1024;

// Receives every error-log text (zero-terminated); null until the program installs its log
// writer. It is called from any thread.
using ErrorLogHook = void (*)(const char* text);
extern std::atomic<ErrorLogHook> errorLogHook;

// The text as the error log shows it: "Line: <line>\nFunc: <function>\nError: <text>" when a
// function name and a line >= 0 are given, else the text and a line break; cut to 1023
// characters.
std::string formatErrorLogText(const char* text, const char* functionName, int64_t line);

// Shows the text in the error log and passes it to the hook. Returns normally.
void showErrorLog(const char* text, const char* functionName, int64_t line);

}  // namespace orvo
