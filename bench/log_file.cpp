#include "bench/log_file.h"

#include <cstdio>

#include "bench/console_output.h"
#include "platform/os_console.h"
#include "platform/os_environment.h"
#include "platform/os_lock.h"
#include "runtime/system_folders.h"

namespace orvo {

namespace {

struct LogState {
    os::CriticalSection lock;
    std::FILE* file = nullptr;  // guarded by lock
    std::string path;           // guarded by lock
};

LogState& logState() {
    static LogState* state = new LogState;  // outlives every thread that may still report
    return *state;
}

}  // namespace

std::string logFileName(const std::tm& t) {
    char name[100];
    std::snprintf(name, sizeof name, "OrvoBenchLog %i-%02i-%02i %02i-%02i-%02i.txt", t.tm_year + 1900,
                  t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec);
    return name;
}

bool openLogFile(std::time_t startTime) { return openLogFileIn(userProfileDir(), startTime); }

bool openLogFileIn(const std::string& folder, std::time_t startTime) {
    const std::string path = joinPath(folder, logFileName(os::localCalendarTime(startTime)));
    std::FILE* file = std::fopen(path.c_str(), "w");
    {
        LogState& log = logState();
        os::LockGuard guard(log.lock);
        if (log.file) std::fclose(log.file);
        log.file = file;
        log.path = path;
    }
    // The path is the file system's own text and is shown unchanged.
    std::string message = file ? "Log will be saved to " : "Could not open output file: ";
    message += path;
    message += file ? "\n\n\n" : "\n";
    printConsoleUtf8(message);
    return file != nullptr;
}

void closeLogFile() {
    LogState& log = logState();
    os::LockGuard guard(log.lock);
    if (log.file) std::fclose(log.file);
    log.file = nullptr;
}

bool logFileIsOpen() {
    LogState& log = logState();
    os::LockGuard guard(log.lock);
    return log.file != nullptr;
}

std::string logFilePath() {
    LogState& log = logState();
    os::LockGuard guard(log.lock);
    return log.path;
}

void writeLogText(std::string_view text) {
    const std::string utf8 = os::utf8FromLatin1(text);
    LogState& log = logState();
    os::LockGuard guard(log.lock);
    if (!log.file) return;
    std::fwrite(utf8.data(), 1, utf8.size(), log.file);
    std::fflush(log.file);
}

void writeToLog(const char* text) {
    if (text) writeLogText(text);
}

void flushLogFile() {
    LogState& log = logState();
    os::LockGuard guard(log.lock);
    if (log.file) std::fflush(log.file);
}

}  // namespace orvo
