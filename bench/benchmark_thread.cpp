#include "bench/benchmark_thread.h"

#include "bench/benchmark.h"

namespace orvo {

const char* const kBenchmarkNotBuiltText =
    "The benchmark itself is not part of this build yet: no combination was measured.";

void BenchmarkThread::run() {
    // The video benchmark joins here with its class; until then the thread says plainly
    // that nothing was measured.
    if (!benchmark) {
        output(benchmark, kBenchmarkNotBuiltText, true);
        return;
    }
    // A second thread never starts the same search.
    int32_t idle = 0;
    if (!benchmark->running.compare_exchange_strong(idle, 1)) return;
    benchmark->deviceMode = deviceMode;
    benchmark->stop.store(false);
    benchmark->findBestCombination(output);
    benchmark->running.store(0);
}

}  // namespace orvo
