#pragma once
// String helpers for the program's narrow (byte) texts and wide (UTF-16) texts.
//
// Narrow texts are bytes; widening a byte gives the code unit of the same value (Latin-1),
// and the ANSI code page is Latin-1 as well, so every conversion is deterministic. None of
// the functions changes its input.
#include <cstdint>
#include <string>

namespace orvo {

using WideString = std::u16string;

// Copies without leading, trailing or both leading and trailing blanks (the space character
// only; tabs are not blanks). A text of blanks only gives an empty string.
std::string trimLeadingBlanks(const std::string& text);
std::string trimTrailingBlanks(const std::string& text);
std::string trimBlanks(const std::string& text);

// The decimal text of the value ("%i").
std::string intToString(int32_t value);

// Copy without its last character when that is a backslash (one at most).
WideString stripTrailingBackslash(const WideString& path);

// Every byte becomes the code unit of the same value (0x00..0xFF); same length.
WideString widenString(const std::string& text);

// A zero-terminated text converted with the ANSI code page (Latin-1); null or empty gives
// an empty string.
WideString toWideString(const char* text);

// Whole-word match in a blank-separated list (a GPU's extension list):
// - a null text never matches; a null pattern always matches;
// - a pattern beginning with "=" matches only a text equal to the rest of the pattern;
// - otherwise true when some occurrence of the pattern in the text is a whole word: at the
//   start or after a blank, and at the end or before a blank. Every occurrence is examined.
bool matchWord(const char* text, const char* pattern);

}  // namespace orvo
