/*
 * Copies environment values into owned strings and breaks a time down into calendar fields.
 */
#include "platform/os_environment.h"

#include <cstdlib>

namespace orvo::os {

std::optional<std::string> environmentVariable(const char* name) {
    const char* value = std::getenv(name);
    if (!value) return std::nullopt;
    return std::string(value);
}

std::tm localCalendarTime(std::time_t time) {
    std::tm local{};
    // Falls back to UTC when the local conversion fails.
    if (!localtime_r(&time, &local)) gmtime_r(&time, &local);
    return local;
}

}  // namespace orvo::os
