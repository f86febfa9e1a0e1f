#include "bench/console_output.h"

#include <atomic>

namespace orvo {

namespace {

std::atomic<std::FILE*> g_consoleStream{nullptr};

std::FILE* consoleStream() {
    std::FILE* stream = g_consoleStream.load(std::memory_order_acquire);
    return stream ? stream : stdout;
}

}  // namespace

std::string latin1ToUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x80) {
            out += c;
        } else {
            out += static_cast<char>(0xC0 | (b >> 6));
            out += static_cast<char>(0x80 | (b & 0x3F));
        }
    }
    return out;
}

void printConsoleUtf8(std::string_view utf8) {
    std::FILE* stream = consoleStream();
    std::fwrite(utf8.data(), 1, utf8.size(), stream);
    std::fflush(stream);
}

void printConsoleText(std::string_view text) { printConsoleUtf8(latin1ToUtf8(text)); }

void printConsoleLine(std::string_view text) {
    std::string utf8 = latin1ToUtf8(text);
    utf8 += '\n';
    printConsoleUtf8(utf8);
}

std::FILE* setConsoleStream(std::FILE* stream) {
    return g_consoleStream.exchange(stream, std::memory_order_acq_rel);
}

}  // namespace orvo
