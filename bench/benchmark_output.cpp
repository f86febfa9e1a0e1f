/*
 * Sends text pieces to the console immediately while collecting them in one static string, without
 * a lock, until a finished line goes to the log.
 */
#include "bench/benchmark_output.h"

#include <string>

#include "bench/console_output.h"
#include "bench/log_file.h"

namespace orvo {

namespace {
std::string& pendingLogLine() {
    static std::string line;
    return line;
}
}  // namespace

void printBenchmarkLine(Benchmark*, const char* text, bool endOfLine) {
    // A null text counts as empty; a string_view must not be built from null.
    const std::string_view piece = text ? text : "";
    std::string& pending = pendingLogLine();
    pending.append(piece);
    if (!endOfLine) {
        printConsoleText(piece);
        return;
    }
    printConsoleLine(piece);
    pending += '\n';
    writeLogText(pending);
    pending.clear();
}

}  // namespace orvo
