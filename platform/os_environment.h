#pragma once
// Environment variables and the local calendar time.
#include <ctime>
#include <optional>
#include <string>

namespace orvo::os {

// The value of an environment variable; none when it is not set.
std::optional<std::string> environmentVariable(const char* name);

// The calendar time converted to the local time zone.
std::tm localCalendarTime(std::time_t time);

}  // namespace orvo::os
