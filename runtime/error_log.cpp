#include "runtime/error_log.h"

#include <cstdio>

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
    const std::string shown = formatErrorLogText(text, functionName, line);
    // The console is written in UTF-8; internal texts are Latin-1 bytes.
    std::string utf8;
    utf8.reserve(shown.size());
    for (char c : shown) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x80) {
            utf8 += c;
        } else {
            utf8 += static_cast<char>(0xC0 | (b >> 6));
            utf8 += static_cast<char>(0x80 | (b & 0x3F));
        }
    }
    std::fwrite(utf8.data(), 1, utf8.size(), stdout);
    std::fflush(stdout);
    if (ErrorLogHook hook = errorLogHook.load(std::memory_order_acquire)) hook(shown.c_str());
}

}  // namespace orvo
