#include "bench/program.h"

#include <cstdio>
#include <ctime>
#include <string>

#include "bench/banner.h"
#include "bench/benchmark_run.h"
#include "bench/command_line.h"
#include "bench/console_output.h"
#include "bench/log_file.h"
#include "gpu/gpu_subsystem.h"
#include "platform/os_process.h"
#include "runtime/cpu_info.h"
#include "runtime/error_log.h"


namespace orvo {

int runOrvoBench(int argc, const char* const* argv) {
    // The console takes UTF-8 as it is: nothing to switch.
    for (const std::string& line : bannerLines()) printConsoleLine(line);

    errorLogHook.store(writeToLog, std::memory_order_release);
    // A fatal check ends the process at once; the log keeps what was written until then.
    os::setFatalExitHook(flushLogFile);

    BenchmarkSettings& settings = benchmarkSettings();
    if (!parseCommandLine(argc, argv, settings)) return kExitCommandLineRejected;

    GPUUsageTable usage;
    initUsageTable(usage);
    detectCPU();
    GPUManager* manager = initGPUSubsystem();

    if (!openLogFile(std::time(nullptr))) return kExitLogNotOpened;
    for (const std::string& line : bannerLines()) writeLogText(line + "\n");

    printConsoleLine("GPU detection log:\n");
    writeLogText("GPU detection log:\n\n");
    printConsoleLine(gpuCheckLog());
    writeLogText(gpuCheckLog() + "\n");
    printConsoleLine("");
    writeLogText("\n");

    for (int64_t gpu = 0; gpu < manager->gpuCount; ++gpu) {
        usage.memoryShare[gpu] = settings.gpuMemoryPercent;
    }
    manager->applyUsageTable(usage);

    // The parser leaves exactly one of the two modes.
    if (settings.mode == kStillImageMode) runBenchmark(settings, kStillImageMode);
    if (settings.mode == kVideoMode) runBenchmark(settings, kVideoMode);

    shutdownGPUSubsystem();
    const std::string path = logFilePath();
    closeLogFile();

    std::string saved = "\n\nLog has been saved to ";
    saved += path;
    saved += "\n\n";
    printConsoleUtf8(saved);

    if (!settings.nowait) {
        printConsoleText("Press Enter to exit");
        std::getchar();  // end of input returns at once
    }
    return kExitAfterRun;
}

}  // namespace orvo
