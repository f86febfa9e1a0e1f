#pragma once
// The log file of a run: "OrvoBenchLog <date> <time>.txt" in the user profile folder.
// Every write is flushed, so the log is complete however the process ends. All access
// goes through one lock, because error-log texts arrive from any thread.
#include <ctime>
#include <string>
#include <string_view>

namespace orvo {

// "OrvoBenchLog %i-%02i-%02i %02i-%02i-%02i.txt" of the local time.
std::string logFileName(const std::tm& localTime);

// Opens the log for the start time in the user profile folder and prints where the log
// goes; on failure prints "Could not open output file: <path>" and returns false.
bool openLogFile(std::time_t startTime);
// The same in a given folder.
bool openLogFileIn(const std::string& folder, std::time_t startTime);
// Closes the log; later writes go nowhere.
void closeLogFile();
bool logFileIsOpen();
// The full path of the log, empty until openLogFile has built it.
std::string logFilePath();

// Writes the text unchanged (UTF-8 of its Latin-1 bytes) and flushes; nothing while closed.
void writeLogText(std::string_view text);
// The error-log hook: the same as writeLogText, for zero-terminated texts of any thread.
void writeToLog(const char* text);
// Flushes the log (the fatal-exit hook).
void flushLogFile();

}  // namespace orvo
