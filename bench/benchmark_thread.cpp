#include "bench/benchmark_thread.h"

namespace orvo {

const char* const kBenchmarkNotBuiltText =
    "The benchmark itself is not part of this build yet: no combination was measured.";

void BenchmarkThread::run() {
    // The search for the best combination joins here with the benchmark classes; until
    // then the thread says plainly that nothing was measured.
    output(benchmark, kBenchmarkNotBuiltText, true);
}

}  // namespace orvo
