#include "bench/console_output.h"

#include <atomic>

#include "platform/os_console.h"

namespace orvo {

namespace {

std::atomic<std::FILE*> g_consoleStream{nullptr};

std::FILE* consoleStream() {
    std::FILE* stream = g_consoleStream.load(std::memory_order_acquire);
    return stream ? stream : stdout;
}

}  // namespace

void printConsoleUtf8(std::string_view utf8) {
    std::FILE* stream = consoleStream();
    std::fwrite(utf8.data(), 1, utf8.size(), stream);
    std::fflush(stream);
}

void printConsoleText(std::string_view text) { printConsoleUtf8(os::utf8FromLatin1(text)); }

void printConsoleLine(std::string_view text) {
    std::string utf8 = os::utf8FromLatin1(text);
    utf8 += '\n';
    printConsoleUtf8(utf8);
}

std::FILE* setConsoleStream(std::FILE* stream) {
    return g_consoleStream.exchange(stream, std::memory_order_acq_rel);
}

}  // namespace orvo
