#pragma once
// The three banner lines that open the console output and the log.
#include <string>

namespace orvo {

// The word that names the platform of this build in the first banner line.
extern const char* const kPlatformWord;

// The first line names both engines' versions and the platform; the last line ends with a
// line break of its own, so an empty line follows the banner.
const std::string (&bannerLines())[3];

}  // namespace orvo
