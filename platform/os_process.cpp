/*
 * Prints message boxes to stderr and ends the process through a one-shot hook.
 */
#include "platform/os_process.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace orvo::os {

namespace {
std::atomic<FatalExitHook> g_fatalExitHook{nullptr};
}

void showMessageBox(const char* title, const char* text) {
    std::fflush(stdout);
    std::fprintf(stderr, "[%s]\n%s\n", title ? title : "", text ? text : "");
    std::fflush(stderr);
}

void setFatalExitHook(FatalExitHook hook) { g_fatalExitHook.store(hook); }

void terminateProcess(int exitCode) {
    // Taking the hook out first keeps it from running twice if the hook itself or a second thread
    // gets here.
    if (FatalExitHook hook = g_fatalExitHook.exchange(nullptr)) hook();
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(exitCode);
}

}  // namespace orvo::os
