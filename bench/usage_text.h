#pragma once
// The usage text printed after a rejected command line.
#include <string>

namespace orvo {

// The whole text, one "\n"-terminated line per console line. Its two default lines are
// built from the filter records that the defaults of each benchmark produce.
std::string usageText();

}  // namespace orvo
