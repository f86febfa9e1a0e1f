#pragma once
// Writing the program's byte texts to the console (standard output) in UTF-8.
#include <cstddef>
#include <string>
#include <string_view>

namespace orvo::os {

// Each byte as the UTF-8 encoding of the Latin-1 code point of the same value.
std::string utf8FromLatin1(std::string_view bytes);

// Writes the byte text to standard output in UTF-8 and flushes, so it keeps its order with
// the program's other output.
void writeConsoleLatin1(std::string_view bytes);

}  // namespace orvo::os
