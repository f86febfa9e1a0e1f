#pragma once
// The error log: non-fatal error texts (GPU errors, rejected input frames) shown on the
// console and passed to the program's log writer.
//
// A separate error-log console window cannot be opened on Linux: the texts go to standard
// output (flushed in order with the program's own output) and to errorLogHook.
#include <atomic>
#include <cstdint>
#include <string>

namespace orvo {

using ErrorLogHook = void (*)(const char* text);

// The program's log writer, null until installed. Called from any thread, so the writer
// takes a lock of its own.
extern std::atomic<ErrorLogHook> errorLogHook;

constexpr size_t kErrorLogTextSize = 1024;

// The text showErrorLog writes: "Line: %lld\nFunc: %s\nError: %s" when a function name and a
// line >= 0 are given, else "%s\n"; cut to 1023 characters.
std::string formatErrorLogText(const char* text, const char* functionName, int64_t line);

// Writes the text to the console and passes it to errorLogHook. May be called from any thread.
void showErrorLog(const char* text, const char* functionName = nullptr, int64_t line = -1);

// Console control events of the error-log window.
enum class ConsoleEvent { CtrlC, CtrlBreak, Close, Logoff, Shutdown };

// The control handler of the error-log window: Ctrl-C closes the window (texts then go to the
// console of the program alone) and is handled, Ctrl-Break is handled and ignored, other
// events are not handled. The window never exists on Linux, so nothing is ever detached.
bool errorLogCtrlHandler(ConsoleEvent event);

}  // namespace orvo
