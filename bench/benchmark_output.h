#pragma once
// The output callback through which the benchmarks print.
namespace orvo {

class Benchmark;

// Signature of a benchmark's output callback: benchmark, narrow text, end-of-line flag.
using BenchmarkOutput = void (*)(Benchmark* benchmark, const char* text, bool endOfLine);

// Shows each piece on the console at once; the log receives only whole lines: the pieces
// since the last end of line are written together when a text with the flag arrives.
// The benchmark pointer is not used. Called from the benchmark thread only.
void printBenchmarkLine(Benchmark* benchmark, const char* text, bool endOfLine);

}  // namespace orvo
