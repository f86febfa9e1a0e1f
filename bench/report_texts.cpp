#include "bench/report_texts.h"

#include <cstdio>

#include "bench/benchmark.h"
#include "filter/channel_params.h"
#include "gpu/gpu_error.h"
#include "runtime/fatal_error.h"
#include "runtime/text_helpers.h"

namespace orvo {

namespace {

constexpr const char* kQualityModeNames[3] = {"Normal", "High", "Highest"};
constexpr const char* kFrequencyLevelNames[kFilterLevelCount] = {"High", "Mid", "Low", "Very Low", "Ultra Low"};

std::string joined(const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& name : names) {
        if (!text.empty()) text += ", ";
        text += name;
    }
    return text;
}

int64_t bitsPerSample(int32_t sampleType) {
    ORVO_CHECK(sampleType >= 0 && sampleType <= 2, 0x52E8A4C1u, uint64_t(sampleType));
    constexpr int64_t kBytes[3] = {1, 2, 4};
    return 8 * kBytes[sampleType];
}

// Rows of the spatial filter shared by both tables; the still image adds detail recovery.
std::string spatialRows(const FilterSettings& s, bool withDetailRecovery) {
    std::string rows = indentedTableRow("Frequencies:", frequencyList(s));
    rows += indentedTableRow("Artifact Removal:", enabledText(s.artifactRemoval != 0));
    if (withDetailRecovery) {
        rows += indentedTableRow("Detail Recovery:", enabledText(s.detailRecovery != 0 && s.spatialQuality > 1));
    }
    rows += indentedTableRow("Edge Smoothing:", enabledText(s.edgeSmoothing != 0));
    rows += indentedTableRow("Sharpening:", enabledText(s.sharpening != 0));
    return rows;
}

std::string mebibytes(uint64_t bytes) { return std::to_string(bytes >> 20); }

std::string gpuMemoryText(const BenchmarkSystem& system, int64_t gpu) {
    try {
        const GpuMemoryFigures memory = system.gpuMemoryInfo(gpu);
        if (!memory.availableKnown) return mebibytes(memory.totalBytes) + " MB total";
        return mebibytes(memory.totalBytes) + " MB total (" + mebibytes(memory.availableBytes) +
               " MB currently available)";
    } catch (const GPUError&) {
        return "? MB total";
    }
}

}  // namespace

const char* qualityModeName(int64_t quality) {
    ORVO_CHECK(quality >= 0 && quality <= 2, 0x52E8A4C0u, uint64_t(quality));
    return kQualityModeNames[quality];
}

std::string countText(int64_t n, const std::string& noun) {
    if (n == 1) return "1 " + noun;
    return std::to_string(n) + " " + noun + "s";
}

std::string enabledText(bool flag) { return flag ? "Enabled" : "Disabled"; }

std::string frequencyList(const FilterSettings& settings) {
    const int64_t levels = selectProcessingLevel(settings, false);
    ORVO_CHECK(levels >= 1 && levels <= kFilterLevelCount, 0x52E8A4C2u, uint64_t(levels));
    return joined(std::vector<std::string>(kFrequencyLevelNames, kFrequencyLevelNames + levels));
}

std::string channelList(bool luminance, bool cr, bool cb) {
    std::vector<std::string> names;
    if (luminance) names.push_back("Luminance");
    if (cr) names.push_back("Cr");
    if (cb) names.push_back("Cb");
    return joined(names);
}

std::string tableRow(const std::string& label, const std::string& value) { return label + "\t" + value + "\n"; }

std::string indentedTableRow(const std::string& label, const std::string& value) {
    return "    " + tableRow(label, value);
}

std::string formatSpeedText(double speed, const char* unit) {
    char buffer[100];
    // The precision follows the rounded value: below 1000 three significant digits, from
    // 1000 up every integer digit of it. Choosing it from the unrounded value would show
    // 999.5 .. 999.99 as "1e+03".
    if (!(speed < 999.5)) {
        // Speeds beyond every realistic value (and NaN) keep the plain form.
        if (!(speed < 1e18)) {
            std::snprintf(buffer, sizeof buffer, "%.0f %s", speed, unit);
            return buffer;
        }
        const unsigned long long rounded = static_cast<unsigned long long>(speed + 0.5);
        std::snprintf(buffer, sizeof buffer, "%llu %s", rounded, unit);
        return buffer;
    }
    std::snprintf(buffer, sizeof buffer, "%.*g %s", 3, speed, unit);
    return buffer;
}

std::string stillSettingsTable(const FilterSettings& s, int64_t width, int64_t height) {
    std::string table = tableRow("Image Size:", std::to_string(width) + "x" + std::to_string(height));
    table += tableRow("Quality Mode:", qualityModeName(s.spatialQuality));
    table += tableRow("Filter:", s.spatialEnabled ? "" : "Disabled");
    if (s.spatialEnabled) table += spatialRows(s, true);
    return table + "\n";
}

std::string videoSettingsTable(const FilterSettings& s, int64_t width, int64_t height, bool interlaced,
                               int32_t sampleType) {
    std::string table = tableRow("Frame Size:", std::to_string(width) + "x" + std::to_string(height) +
                                                    (interlaced ? " interlaced" : " progressive"));
    table += tableRow("Bitdepth:", std::to_string(bitsPerSample(sampleType)) + " bits per channel");

    const float* mix = s.mixFactors;
    std::string mixText;
    if (!s.mixWithOriginal || (mix[0] == 1 && mix[1] == 1 && mix[2] == 1 && mix[3] == 1)) {
        mixText = "Disabled";
    } else if (mix[0] != 1) {
        mixText = "All channels";
    } else {
        mixText = channelList(mix[1] != 1, mix[2] != 1, mix[3] != 1);
    }
    table += tableRow("Mix with Original:", mixText);

    table += tableRow("Temporal Filter:", enabledText(s.temporalEnabled != 0));
    if (s.temporalEnabled) {
        table += indentedTableRow("Quality Mode:", qualityModeName(s.temporalQuality));
        table += indentedTableRow("Radius:", countText(s.temporalRadius, "frame"));
        table += indentedTableRow("Dust and Scratches:",
                                  s.dustAndScratches ? (s.dustMode == 1 ? "Aggressive" : "Normal") : "Disabled");
        std::string repeat = "Auto";
        if (s.repeatRateAuto != 1) {
            const float percent = (1.0f - s.repeatRate) * 100.0f + 0.5f;
            repeat = std::to_string(static_cast<int64_t>(percent)) + "% of repeated frames";
        }
        table += indentedTableRow("Repeat Rate:", repeat);
        table += indentedTableRow("Jitter Filtration:", s.vectorSmoothing ? "Extended" : "Normal");
    }

    table += tableRow("Spatial Filter:", enabledText(s.spatialEnabled != 0));
    if (s.spatialEnabled) {
        table += indentedTableRow("Quality Mode:", qualityModeName(s.spatialQuality));
        table += spatialRows(s, false);
    }
    return table + "\n";
}

std::vector<std::string> headerTexts(const Benchmark& benchmark) {
    const BenchmarkSystem& system = benchmark.system();
    std::vector<std::string> texts;
    texts.push_back(benchmark.formatSettingsTable());
    texts.push_back("Detecting the best combination of performance settings:");
    std::string tried = "running the test data set on up to " + countText(system.logicalProcessorCount(), "CPU core");
    const int64_t gpus = system.gpuCount();
    if (gpus > 0) tried += " and on up to " + countText(gpus, "GPU");
    texts.push_back(tried);
    texts.push_back("");
    texts.push_back("CPU Model: " + trimBlanks(system.cpuBrand()));
    for (int64_t gpu = 0; gpu < gpus; ++gpu) {
        texts.push_back("GPU " + std::to_string(gpu + 1) + ": " + system.gpuDeviceName(gpu) + " (" +
                        (gpu < system.cudaDeviceCount() ? "CUDA" : "OpenCL") + "): " + gpuMemoryText(system, gpu) +
                        ", using up to " + std::to_string(benchmark.configured.usage.memoryShare[gpu]) + "%");
    }
    texts.push_back("");
    return texts;
}

}  // namespace orvo
