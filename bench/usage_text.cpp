/*
 * Assembles the help text from fixed lines and two computed ones. For a computed line, the
 * settings code fills a filter record for the benchmark's mode, and the record's fields are
 * printed as command-line tokens. The filter choices therefore follow the settings code, while the
 * image sizes and the 100% are written out here and have to be changed by hand with their
 * defaults.
 */
#include "bench/usage_text.h"

#include "bench/benchmark_settings.h"

namespace orvo {

namespace {

const char* sign(bool on) { return on ? "+" : "-"; }

// Video mode starts from the still-image record too, so its line shows a still-image value
// wherever applyModeDefaults leaves a field alone.
FilterSettings defaultRecord(int32_t mode) {
    BenchmarkSettings settings;
    settings.mode = mode;
    FilterSettings record = stillFilterDefaults();
    applyModeDefaults(settings, record);
    return record;
}

// " vlf+ ulf+ q1 ar+": the filter choices both default lines show.
std::string filterChoices(const FilterSettings& r) {
    std::string text = " vlf";
    text += sign(r.veryLowFrequencies() > 0);
    text += " ulf";
    text += sign(r.ultraLowFrequencies() > 0);
    text += " q" + std::to_string(r.spatialQuality);
    text += " ar";
    text += sign(r.artifactRemoval != 0);
    return text;
}

std::string stillDefaultLine() {
    const FilterSettings r = defaultRecord(kStillImageMode);
    // This newline comes on top of the one that usageText puts after the previous entry, so an
    // empty line precedes the defaults.
    std::string text = "\n    Default: ";
    text += " sq " + std::to_string(4000) + "x" + std::to_string(3000);
    text += filterChoices(r);
    // Detail recovery takes effect only at the highest quality.
    text += " dr";
    text += sign(r.detailRecovery != 0 && r.spatialQuality == 2);
    text += " all " + std::to_string(100) + "%";
    return text;
}

std::string videoDefaultLine() {
    const FilterSettings r = defaultRecord(kVideoMode);
    std::string text = "\n    Default: ";
    text += " tz " + std::to_string(1920) + "x" + std::to_string(1080);
    text += ' ';
    text += std::to_string(r.temporalRadius);
    text += " P";
    text += ' ';
    // The sample size in bits, 8 * 4 = 32, matches one of the 8|16|32 choices.
    text += std::to_string(8 * sizeof(float));
    text += filterChoices(r);
    text += " all " + std::to_string(100) + "%";
    return text;
}

}  // namespace

std::string usageText() {
    const std::string lines[] = {
        "Allowed parameters:",
        "    Option 1: sq [<width>x<height>]",
        "              [vlf+|vlf-] [ulf+|ulf-] [q0|q1|q2] [ar+|ar-] [dr+|dr-]",
        "              [cpu|gpu|all|fast]",
        "              [<GPU memory usage percentage (5..100)>%] [nowait]",
        stillDefaultLine(),
        "",
        "    Option 2: [tz|both] [<width>x<height>] [radius (0..5)] [P|I] [8|16|32]",
        "              [vlf+|vlf-] [ulf+|ulf-] [q0|q1] [ar+|ar-]",
        "              [cpu|gpu|all|fast]",
        "              [<GPU memory usage percentage (5..100)>%] [nowait]",
        videoDefaultLine(),
    };
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

}  // namespace orvo
