/*
 * Recodes Latin-1 bytes as UTF-8 and writes the result to standard output, flushed at once.
 */
#include "platform/os_console.h"

#include <cstdio>

namespace orvo::os {

std::string utf8FromLatin1(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (char ch : bytes) {
        auto c = static_cast<unsigned char>(ch);
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else {
            // Values from 0x80 up take two bytes, top two bits first: 0xE9 becomes 0xC3 0xA9.
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

void writeConsoleLatin1(std::string_view bytes) {
    std::string utf8 = utf8FromLatin1(bytes);
    std::fwrite(utf8.data(), 1, utf8.size(), stdout);
    std::fflush(stdout);
}

}  // namespace orvo::os
