#pragma once
// The console channel of the program. The program's texts are byte strings; each byte is
// shown as the character of the same code point (Latin-1) and written in UTF-8. Every
// write is flushed at once, so console output keeps its order with the error-log texts
// that share the standard output.
#include <cstdio>
#include <string>
#include <string_view>

namespace orvo {

// The text, without a line break and never used as a format.
void printConsoleText(std::string_view text);
// The text followed by a line break.
void printConsoleLine(std::string_view text);
// Text that is UTF-8 already (file-system paths), written unchanged.
void printConsoleUtf8(std::string_view utf8);

// Redirects the console writes (tests); returns the previous stream. Null means stdout.
std::FILE* setConsoleStream(std::FILE* stream);

}  // namespace orvo
