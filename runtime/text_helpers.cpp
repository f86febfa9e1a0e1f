/*
 * Trims, converts and matches short texts, returning new strings and leaving the input alone. Both
 * trim steps combine into trimBlanks, and toWideString adds a null check to widenString.
 */
#include "runtime/text_helpers.h"

#include <cstdio>
#include <cstring>

namespace orvo {

std::string trimLeadingBlanks(const std::string& text) {
    size_t b = text.find_first_not_of(' ');
    // The npos case is separate because substr(npos) would throw on a text of blanks only.
    return b == std::string::npos ? std::string() : text.substr(b);
}

std::string trimTrailingBlanks(const std::string& text) {
    size_t e = text.find_last_not_of(' ');
    return e == std::string::npos ? std::string() : text.substr(0, e + 1);
}

std::string trimBlanks(const std::string& text) { return trimLeadingBlanks(trimTrailingBlanks(text)); }

std::string intToString(int32_t value) {
    // The longest value, "-2147483648", takes 11 characters and the terminator.
    char buf[16];
    std::snprintf(buf, sizeof buf, "%i", value);
    return buf;
}

WideString stripTrailingBackslash(const WideString& path) {
    if (!path.empty() && path.back() == u'\\') return path.substr(0, path.size() - 1);
    return path;
}

WideString widenString(const std::string& text) {
    WideString wide(text.size(), u'\0');
    // Without the unsigned step, a signed char 0xE9 would widen to 0xFFE9 instead of 0x00E9.
    for (size_t i = 0; i < text.size(); ++i) wide[i] = static_cast<char16_t>(static_cast<unsigned char>(text[i]));
    return wide;
}

WideString toWideString(const char* text) {
    if (!text) return WideString();
    return widenString(std::string(text));
}

bool matchWord(const char* text, const char* pattern) {
    if (!text) return false;
    if (!pattern) return true;
    if (pattern[0] == '=') return std::strcmp(text, pattern + 1) == 0;
    size_t n = std::strlen(pattern);
    if (n == 0) return true;  // the empty word occurs everywhere
    // The search goes on after a partial hit: for "fp64" in "fp64x fp64", the hit at 0 fails on
    // the "x" and the one at 6 matches.
    for (const char* at = std::strstr(text, pattern); at; at = std::strstr(at + 1, pattern)) {
        bool startsWord = at == text || at[-1] == ' ';
        bool endsWord = at[n] == 0 || at[n] == ' ';
        if (startsWord && endsWord) return true;
    }
    return false;
}

}  // namespace orvo
