#include "bench/command_line.h"

#include <string_view>

#include "bench/console_output.h"
#include "bench/number_reading.h"
#include "bench/usage_text.h"

namespace orvo {

namespace {

char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool sameWord(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (lowerAscii(a[i]) != lowerAscii(b[i])) return false;
    }
    return true;
}

template <size_t N>
int wordIndex(std::string_view arg, const char* const (&words)[N]) {
    for (size_t i = 0; i < N; ++i) {
        if (sameWord(arg, words[i])) return static_cast<int>(i);
    }
    return -1;
}

bool inRange(int64_t v, int64_t lo, int64_t hi) { return v >= lo && v <= hi; }

// What pass 2 has seen so far.
struct Given {
    bool interlace = false;
    bool nowait = false;
    bool deviceMode = false;
    bool quality = false;
    bool vlfPlus = false;
    bool vlfMinus = false;
    bool ulfPlus = false;
    bool ulfMinus = false;
    bool artifact = false;
    bool detail = false;
    bool runCounts = false;
    bool percent = false;
    bool size = false;
    bool bitDepth = false;
    bool radius = false;
    int64_t artifactValue = -1;
    int64_t detailValue = -1;
};

// "*N-M": N runs per combination of which M are warm-up runs.
bool readRunCounts(std::string_view arg, Given& given, BenchmarkSettings& s) {
    if (given.runCounts) return false;
    const std::string_view body = arg.substr(1);
    const size_t dash = body.find('-');
    if (dash == std::string_view::npos || body.find('-', dash + 1) != std::string_view::npos) {
        return false;
    }
    const int64_t runs = readDecimal(body.substr(0, dash));
    const int64_t warmups = readDecimal(body.substr(dash + 1));
    if (!inRange(runs, 1, 100) || !inRange(warmups, 1, runs - 1)) return false;
    given.runCounts = true;
    s.runCount = runs;
    s.warmupCount = warmups;
    return true;
}

// A percentage "N%", a size "WxH", a bit depth 8/16/32 or a radius 0..5.
bool readNumberForm(std::string_view arg, Given& given, BenchmarkSettings& s) {
    size_t percentAt = std::string_view::npos;
    size_t xAt = std::string_view::npos;
    bool onlyZeros = !arg.empty();
    for (size_t i = 0; i < arg.size(); ++i) {
        const char c = arg[i];
        if (c == '%' || c == 'x' || c == 'X') {
            if (percentAt != std::string_view::npos || xAt != std::string_view::npos) return false;
            if (c == '%') {
                if (given.percent) return false;
                percentAt = i;
            } else {
                if (given.size) return false;
                xAt = i;
            }
        }
        if (c != '0') onlyZeros = false;
    }
    if (percentAt != std::string_view::npos) {
        if (percentAt == 0 || percentAt + 1 != arg.size()) return false;
        const int64_t percent = readDecimal(arg.substr(0, percentAt));
        if (!inRange(percent, 5, 100)) return false;
        given.percent = true;
        s.gpuMemoryPercent = percent;
        return true;
    }
    if (xAt != std::string_view::npos) {
        const int64_t w = readDecimal(arg.substr(0, xAt));
        const int64_t h = readDecimal(arg.substr(xAt + 1));
        if (!inRange(w, 48, 10000) || !inRange(h, 48, 10000)) return false;
        given.size = true;
        s.width = w;
        s.height = h;
        return true;
    }
    if (s.mode == kStillImageMode) return false;
    const int64_t n = readDecimal(arg);
    if (n == 8 || n == 16 || n == 32) {
        if (given.bitDepth) return false;
        given.bitDepth = true;
        s.bitDepthIndex = n == 8 ? 0 : n == 16 ? 1 : 2;
        return true;
    }
    if (given.radius) return false;
    if (inRange(n, 1, 5) || (n == 0 && onlyZeros)) {
        given.radius = true;
        s.radius = n;
        return true;
    }
    return false;
}

// One argument of pass 2; false rejects the command line at it.
bool readArgument(std::string_view arg, Given& given, BenchmarkSettings& s) {
    static const char* const modeWords[] = {"sq", "tz", "both"};
    static const char* const interlaceWords[] = {"i", "p"};
    static const char* const deviceWords[] = {"all", "cpu", "gpu", "fast"};
    static const char* const vlfOnWords[] = {"vlf+", "vlf"};
    static const char* const ulfOnWords[] = {"ulf+", "ulf"};
    static const char* const artifactWords[] = {"ar+", "ar", "ar-"};
    static const char* const detailWords[] = {"dr+", "dr", "dr-"};

    if (wordIndex(arg, modeWords) >= 0) return true;
    if (int k = wordIndex(arg, interlaceWords); k >= 0) {
        if (s.mode == kStillImageMode || given.interlace) return false;
        given.interlace = true;
        s.interlaced = k == 0;
        return true;
    }
    if (sameWord(arg, "nowait")) {
        if (given.nowait) return false;
        given.nowait = true;
        s.nowait = true;
        return true;
    }
    if (int k = wordIndex(arg, deviceWords); k >= 0) {
        if (given.deviceMode) return false;
        given.deviceMode = true;
        s.deviceMode = static_cast<DeviceMode>(k);
        return true;
    }
    if (arg.size() == 2 && lowerAscii(arg[0]) == 'q') {
        if (given.quality || arg[1] < '0' || arg[1] > '2') return false;
        given.quality = true;
        s.quality = arg[1] - '0';
        return true;
    }
    if (wordIndex(arg, vlfOnWords) >= 0) {
        if (given.vlfPlus || given.vlfMinus) return false;
        given.vlfPlus = true;
        return true;
    }
    if (sameWord(arg, "vlf-")) {
        if (given.vlfPlus || given.vlfMinus || given.ulfPlus) return false;
        given.vlfMinus = true;
        return true;
    }
    if (wordIndex(arg, ulfOnWords) >= 0) {
        if (given.ulfPlus || given.ulfMinus || given.vlfMinus) return false;
        given.ulfPlus = true;
        return true;
    }
    if (sameWord(arg, "ulf-")) {
        if (given.ulfPlus || given.ulfMinus) return false;
        given.ulfMinus = true;
        return true;
    }
    if (int k = wordIndex(arg, artifactWords); k >= 0) {
        if (given.artifact) return false;
        given.artifact = true;
        given.artifactValue = k == 2 ? 0 : 1;
        return true;
    }
    if (int k = wordIndex(arg, detailWords); k >= 0) {
        if (given.detail) return false;
        given.detail = true;
        given.detailValue = k == 2 ? 0 : 1;
        return true;
    }
    if (arg.size() > 1 && arg[0] == '*') return readRunCounts(arg, given, s);
    return readNumberForm(arg, given, s);
}

CommandLineCheck rejectArgument(int position, std::string_view arg) {
    // The argument is copied into the text, never used as a format.
    std::string message = "Could not parse parameter " + std::to_string(position) + ": ";
    message.append(arg);
    message += "\n\n";
    message += usageText();
    return {false, message};
}

}  // namespace

CommandLineCheck checkCommandLine(int argc, const char* const* argv, BenchmarkSettings& s) {
    bool modeGiven = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i] ? argv[i] : "";
        const bool still = sameWord(arg, "sq");
        if (!still && !sameWord(arg, "tz")) continue;
        if (modeGiven) return rejectArgument(i, arg);
        modeGiven = true;
        s.mode = still ? kStillImageMode : kVideoMode;
    }

    Given given;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i] ? argv[i] : "";
        if (!readArgument(arg, given, s)) return rejectArgument(i, arg);
    }

    // A single low-frequency form decides the whole mode.
    if (given.ulfPlus) {
        s.lowFrequencyMode = 2;
    } else if (given.ulfMinus) {
        s.lowFrequencyMode = given.vlfPlus ? 1 : 0;
    } else if (given.vlfPlus) {
        s.lowFrequencyMode = 1;
    } else if (given.vlfMinus) {
        s.lowFrequencyMode = 0;
    }
    if (given.detail) s.detailRecovery = given.detailValue;
    if (given.artifact) s.artifactRemoval = given.artifactValue;

    // Detail recovery needs the highest quality, which only the still-image benchmark has.
    if ((s.quality == 2 && s.mode == kVideoMode) || (s.detailRecovery == 1 && s.quality != 2)) {
        return {false, "Unsupported combination of command line parameters\n\n" + usageText()};
    }
    return {true, {}};
}

bool parseCommandLine(int argc, const char* const* argv, BenchmarkSettings& settings) {
    CommandLineCheck check = checkCommandLine(argc, argv, settings);
    if (!check.accepted) printConsoleText(check.message);
    return check.accepted;
}

}  // namespace orvo
