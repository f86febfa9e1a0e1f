#pragma once
// Folders the program writes to.
#include <string>

namespace orvo {

// The user's profile folder: USERPROFILE when set, else HOME, else ".".
std::string userProfileDir();

// The temporary folder: TMPDIR when set, else "/tmp".
std::string tempDir();

// Joins a folder and a name with "/" (no doubled separator).
std::string joinPath(const std::string& folder, const std::string& name);

}  // namespace orvo
