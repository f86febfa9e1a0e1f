#pragma once
// Ending the process and the message box stand-in.
#include <cstdint>

namespace orvo::os {

// Shows a message box: title and text go to stderr and the call returns at once, as if
// the box had been dismissed. Nothing ever waits for a person.
void showMessageBox(const char* title, const char* text);

// Hook run before a fatal end of the process (the program flushes its log there).
using FatalExitHook = void (*)();
void setFatalExitHook(FatalExitHook hook);

// Runs the fatal-exit hook, flushes stdio and ends the process at once with the code,
// without exit-time destructors (they would race live pool threads).
[[noreturn]] void terminateProcess(int exitCode);

}  // namespace orvo::os
