#pragma once
// Runs the real program (ORVOBENCH_EXE) in a folder of its own with a clean profile
// environment and no input, and finds the log files it leaves.
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/temp_folder.h"

namespace orvo::testing {

struct ProgramRun {
    int exitCode = -1;
    std::string console;
};

// environment: extra NAME='value' words for env; USERPROFILE and HOME are unset otherwise.
inline ProgramRun runProgram(const TempFolder& work, const std::string& environment, const std::string& args) {
    const std::string out = work.str() + "/console.txt";
    const std::string command = "cd '" + work.str() + "' && env -u USERPROFILE -u HOME " + environment + " '" ORVOBENCH_EXE
                                "' " + args + " < /dev/null > '" + out + "' 2> '" + work.str() + "/stderr.txt'";
    const int status = std::system(command.c_str());
    ProgramRun run;
    if (WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
    run.console = readWholeFile(out);
    return run;
}

inline std::vector<std::filesystem::path> logFiles(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> logs;
    if (!std::filesystem::exists(folder)) return logs;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().filename().string().rfind("OrvoBenchLog", 0) == 0) logs.push_back(entry.path());
    }
    return logs;
}

}  // namespace orvo::testing
