#pragma once
// The program's whole road from start-up to shut-down.
namespace orvo {

// Exit codes of the program.
constexpr int kExitAfterRun = 0;
constexpr int kExitLogNotOpened = 1;
constexpr int kExitCommandLineRejected = 2;

// Runs the program for its command line and returns its exit code.
int runOrvoBench(int argc, const char* const* argv);

}  // namespace orvo
