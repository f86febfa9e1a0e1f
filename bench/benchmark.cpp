/*
 * Times one combination of worker threads and GPUs after another and keeps the fastest.
 * findBestCombination drives the search: it prepares, then applies a combination, has
 * measureCombination time the subclass's runs, prints the outcome and advances. The stop flag and
 * two fields of the engine, deviceRetry and grantDiffers, decide whether a measurement counts. The
 * search changes the system's own worker count and usage table, so a guard object puts them back
 * before the result is printed, or during unwinding when something throws.
 */
#include "bench/benchmark.h"

#include <algorithm>
#include <cstring>

#include "bench/report_texts.h"
#include "filter/channel_params.h"
#include "filter/settings_normalization.h"
#include "runtime/hashes.h"
#include "runtime/priority.h"

namespace orvo {

namespace {

// The usage table's fields packed without its reserved bytes, so that the key depends on
// what the table says only.
uint64_t usageHash(const GPUUsageTable& usage) {
    constexpr size_t kPackedSize = sizeof usage.enabled + sizeof usage.memoryShare + sizeof usage.enabledCount +
                                   sizeof usage.gpuOnly;
    uint8_t packed[kPackedSize];
    uint8_t* at = packed;
    std::memcpy(at, usage.enabled, sizeof usage.enabled);
    at += sizeof usage.enabled;
    std::memcpy(at, usage.memoryShare, sizeof usage.memoryShare);
    at += sizeof usage.memoryShare;
    std::memcpy(at, &usage.enabledCount, sizeof usage.enabledCount);
    at += sizeof usage.enabledCount;
    *at = usage.gpuOnly;
    return hashBuffer(packed, sizeof packed);
}

// The engine keeps these flags as plain bytes; atomic_ref gives them acquire and release ordering.
// While such references are in use, other threads must reach the same byte through atomic_ref too,
// or the accesses race.
uint8_t loadByte(uint8_t& byte) { return std::atomic_ref<uint8_t>(byte).load(std::memory_order_acquire); }
void storeByte(uint8_t& byte, uint8_t value) { std::atomic_ref<uint8_t>(byte).store(value, std::memory_order_release); }

// Puts the worker count and the usage table of before the search back and finishes the
// benchmark, on every way out of the search (a thrown error included).
class SearchRestore {
public:
    explicit SearchRestore(Benchmark& benchmark) : benchmark_(benchmark) {}
    ~SearchRestore() {
        // Does nothing after an explicit run(), so the priority and the system state are restored
        // once.
        if (!done_) run();
    }
    SearchRestore(const SearchRestore&) = delete;
    SearchRestore& operator=(const SearchRestore&) = delete;

    void run() {
        // Set before the work, so that an error thrown below does not make the destructor repeat
        // it during unwinding.
        done_ = true;
        benchmark_.system().setWorkerThreadCount(benchmark_.saved.cores);
        benchmark_.system().applyUsageTable(benchmark_.saved.usage);  // a refusal changes nothing more
        benchmark_.finish();
    }

private:
    Benchmark& benchmark_;
    bool done_ = false;
};

void printLine(BenchmarkOutput output, Benchmark* benchmark, const std::string& text) {
    output(benchmark, text.c_str(), true);
}

}  // namespace

Benchmark::Benchmark(BenchmarkSystem& system) : settings(stillFilterDefaults()), system_(system) {
    // Taken in the body because it reads system_, which must be bound first. configured starts
    // with the system's current memory shares.
    saved = snapshotCombination();
    best = saved;
    configured = saved;
}

Benchmark::~Benchmark() = default;

Combination Benchmark::snapshotCombination() const {
    Combination c;
    c.kind = CombinationKind::cpuOnly;
    c.cores = system_.workerThreadCount();
    c.usage = system_.currentUsage();
    return c;
}

bool Benchmark::prepare(BenchmarkOutput output) {
    storeByte(engine.exclusiveUse, 1);
    setProfileRecord(engine, &profile.record);
    setParameterTemplate(engine, &channelParamsTemplate());
    setFilterSettings(engine, &settings);
    raisePriorityClass();
    for (const std::string& text : headerTexts(*this)) printLine(output, this, text);
    return true;
}

void Benchmark::finish() { restorePriorityClass(); }

float Benchmark::engineValue() const { return engineStoredValue(engine); }

uint64_t Benchmark::configurationKey() const {
    // A GPU-only configuration leaves the core count out, so two that differ only in cores share a
    // key. The sums wrap modulo 2^64.
    uint64_t key = usageHash(configured.usage);
    if (!configured.usage.gpuOnly) key += uint64_t(configured.cores);
    return key + normalizeSettings(settings);
}

CombinationSpace Benchmark::combinationSpace() const {
    return CombinationSpace{system_.logicalProcessorCount(), system_.gpuCount()};
}

int64_t Benchmark::countCombinations(DeviceMode mode) const {
    return orvo::countCombinations(mode, combinationSpace());
}

bool Benchmark::firstCombination(Combination& c, DeviceMode mode) const {
    return orvo::firstCombination(c, mode, combinationSpace());
}

bool Benchmark::nextCombination(Combination& c, DeviceMode mode) const {
    return orvo::nextCombination(c, mode, combinationSpace());
}

std::string Benchmark::describeCombination(const Combination& c) const {
    const int64_t gpus = system_.gpuCount();
    const std::string cores = countText(c.cores, "core");
    // Without GPUs the kind adds nothing, so the core count alone is the description.
    if (gpus == 0) return cores;
    std::string names;
    for (int64_t gpu = 0; gpu < gpus; ++gpu) {
        if (!c.usage.enabled[gpu]) continue;
        if (!names.empty()) names += ", ";
        names += system_.gpuDeviceName(gpu);
    }
    switch (c.kind) {
        case CombinationKind::cpuOnly:
            return "CPU only (" + cores + ")";
        case CombinationKind::gpuOnly:
            return "GPU only (" + names + ")";
        case CombinationKind::cpuAndGpu:
            return "CPU (" + cores + ") and GPU (" + names + ")";
    }
    return cores;
}

Measurement Benchmark::measureCombination(const Combination& c, std::vector<float>& speeds) {
    // A negative count from a subclass becomes 0; cast to size_t it would ask for an enormous
    // vector.
    const int64_t total = std::max<int64_t>(totalRunCount(c.usage), 0);
    const int64_t warmups = std::max<int64_t>(warmupRunCount(c.usage), 0);
    speeds.assign(size_t(total), 0.0f);
    // Leftovers of the previous combination would spoil this one: a non-zero deviceRetry breaks
    // the loop below after its first run, and a set grantDiffers makes findBestCombination end the
    // whole search.
    clearDeviceRetry(engine);
    storeByte(engine.grantDiffers, 0);

    Measurement result;
    int64_t recorded = 0;
    for (int64_t i = 0; i < total; ++i) {
        const uint64_t start = system_.readClock();
        const bool rendered = runOnce();
        // Tested before the result of the run, so a run cut short by a stop or a device failure is
        // dropped and not reported as a failed filtration.
        if (stop.load() || engine.deviceRetry.load() != 0) break;
        // A failed filtration is never timed into a speed.
        if (!rendered) {
            result.failed = true;
            return result;
        }
        // At least one microsecond, which keeps the division below from dividing by zero. Example:
        // 12 work units in 50000 microseconds give 12 / 50000 * 1e6 = 240 units per second.
        const int64_t elapsed = std::max<int64_t>(system_.microsecondsSince(start), 1);
        speeds[size_t(i)] = workPerRun() / float(elapsed) * 1e6f;
        recorded = i + 1;
    }
    if (recorded > warmups) {
        // Only the runs after the warm-ups are sorted; the warm-ups keep their places at the
        // front. With 2 warm-ups and 6 recorded runs the measured ones are at 2..5, and (2 + 6 -
        // 1) / 2 = 3 picks the lower of the two middle values.
        std::sort(speeds.begin() + warmups, speeds.begin() + recorded);
        result.speed = speeds[size_t((warmups + recorded - 1) / 2)];
    } else if (!stop.load() && engine.deviceRetry.load() == 0) {
        result.failed = true;  // nothing beyond the warm-ups was measured
    }
    return result;
}

void Benchmark::findBestCombination(BenchmarkOutput output) {
    // prepare runs even when a stop is already set, so finish always has a matching prepare. The
    // guard does not exist yet and the search has changed neither worker count nor usage table, so
    // finish alone is enough.
    if (!prepare(output) || stop.load()) {
        printLine(output, this, "Detection of best combination terminated");
        finish();
        return;
    }
    // Read again here, because the state may have changed since the constructor took its snapshot.
    saved.cores = system_.workerThreadCount();
    saved.usage = system_.currentUsage();
    bestSpeed = 0.0f;
    bool haveBest = false;
    // Must exist before the first setWorkerThreadCount and after saved is filled, since it
    // restores from saved.
    SearchRestore restore(*this);

    const int64_t count = countCombinations(deviceMode);
    Combination current;
    // firstCombination replaces the kind, the cores and the GPU subset but keeps the memory shares
    // copied here. Its result can be ignored: in GPU mode without GPUs count is 0 and the loop
    // never starts.
    current.cores = configured.cores;
    current.usage = configured.usage;
    firstCombination(current, deviceMode);

    if (deviceMode == DeviceMode::fast) {
        // With 16 logical processors the walk starts at 4 cores, so 3 are skipped and the text
        // says 1 - 3; with 4 or fewer nothing is skipped.
        const int64_t skipped = fastFirstCoreCount(system_.logicalProcessorCount()) - 1;
        if (skipped == 1) printLine(output, this, "Skipping CPU only mode with 1 core");
        if (skipped > 1) printLine(output, this, "Skipping CPU only modes with 1 - " + std::to_string(skipped) + " cores");
    }

    std::vector<float> speeds;
    for (int64_t i = 1; i <= count; ++i) {
        // Leaves the line open; each path below completes it with a speed, "error" or
        // "terminated".
        output(this, (describeCombination(current) + ": ").c_str(), false);
        system_.setWorkerThreadCount(current.cores);
        if (!system_.applyUsageTable(current.usage)) {
            printLine(output, this, "error");
            printLine(output, this, "Could not change parameters - filtration is in progress");
            // A refused table ends the whole search, and the set flag also brings the closing
            // "terminated" line.
            stop.store(true);
            break;
        }
        const Measurement measured = measureCombination(current, speeds);
        // Comes first because a stopped measurement may still carry a speed from the runs before
        // the stop, which must not compete.
        if (stop.load()) {
            printLine(output, this, "terminated");
            break;
        }
        if (engine.deviceRetry.load() != 0 || measured.failed) {
            printLine(output, this, "error");
            // A failure costs only this combination. Without advancing before the continue, the
            // next pass would measure the same one again.
            nextCombination(current, deviceMode);
            continue;
        }
        if (loadByte(engine.grantDiffers) != 0) {
            printLine(output, this, "error");
            printLine(output, this, "GPU busy - filtration is in progress");
            stop.store(true);
            break;
        }
        printLine(output, this, formatSpeed(measured.speed));
        // Strictly greater, so on a tie the combination tried first stays the best, and a speed of
        // 0 is never chosen.
        if (measured.speed > bestSpeed) {
            bestSpeed = measured.speed;
            best = current;
            haveBest = true;
        }
        nextCombination(current, deviceMode);
    }

    // Explicit, so that the system is restored before the closing lines are printed and not only
    // at the end of the scope.
    restore.run();
    if (stop.load()) {
        printLine(output, this, "Detection of best combination terminated");
    } else if (haveBest) {
        printLine(output, this, "");
        printLine(output, this, "Best combination: " + describeCombination(best) + ": " + formatSpeed(bestSpeed));
    }
}

}  // namespace orvo
