/*
 * Picks folders from environment variables with fixed fallbacks, and joins path parts.
 */
#include "runtime/system_folders.h"

#include "platform/os_environment.h"

namespace orvo {

namespace {
std::string firstSet(const char* a, const char* b, const char* fallback) {
    for (const char* name : {a, b}) {
        if (!name) continue;
        std::optional<std::string> v = os::environmentVariable(name);
        // A variable that is set but empty counts as unset, so an empty USERPROFILE still lets
        // HOME be tried.
        if (v && !v->empty()) return *v;
    }
    return fallback;
}
}  // namespace

std::string userProfileDir() { return firstSet("USERPROFILE", "HOME", "."); }

std::string tempDir() { return firstSet("TMPDIR", nullptr, "/tmp"); }

std::string joinPath(const std::string& folder, const std::string& name) {
    if (folder.empty()) return name;
    // "/tmp/" and "a" give "/tmp/a", the same as "/tmp" and "a".
    if (folder.back() == '/') return folder + name;
    return folder + "/" + name;
}

}  // namespace orvo
