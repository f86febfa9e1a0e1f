#pragma once
// The command-line grammar of the program.
#include <string>

#include "bench/benchmark_settings.h"

namespace orvo {

struct CommandLineCheck {
    bool accepted = false;
    // On rejection: the error line and the usage text, as the console shows them.
    std::string message;
};

// Reads argv[1..argc-1] into settings in two passes (mode words first, then every
// argument in order). Words are compared without regard to case; every kind of argument
// may be given once. May change fields of settings even when the line is rejected.
CommandLineCheck checkCommandLine(int argc, const char* const* argv, BenchmarkSettings& settings);

// checkCommandLine, printing the message on the console when the line is rejected.
bool parseCommandLine(int argc, const char* const* argv, BenchmarkSettings& settings);

}  // namespace orvo
