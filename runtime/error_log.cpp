/*
 * Formats an error text once, then sends the same string to the console and, when one is
 * installed, to the hook. The control-event handler only reports which events count as handled.
 */
#include "runtime/error_log.h"

#include <cstdio>

#include "platform/os_console.h"

namespace orvo {

std::atomic<ErrorLogHook> errorLogHook{nullptr};

std::string formatErrorLogText(const char* text, const char* functionName, int64_t line) {
    char buf[kErrorLogTextSize];
    if (!text) text = "";
    if (functionName && line >= 0)
        std::snprintf(buf, sizeof buf, "Line: %lld\nFunc: %s\nError: %s", static_cast<long long>(line), functionName,
                      text);
    else
        std::snprintf(buf, sizeof buf, "%s\n", text);
    return buf;
}

void showErrorLog(const char* text, const char* functionName, int64_t line) {
    std::string message = formatErrorLogText(text, functionName, line);
    os::writeConsoleLatin1(message);
    // One atomic load serves both the test and the call, so a hook cleared meanwhile by another
    // thread cannot become a null call.
    if (ErrorLogHook hook = errorLogHook.load(std::memory_order_acquire)) hook(message.c_str());
}

bool errorLogCtrlHandler(ConsoleEvent event) {
    switch (event) {
        case ConsoleEvent::CtrlC:
        case ConsoleEvent::CtrlBreak:
            return true;
        default:
            return false;
    }
}

}  // namespace orvo
