/*
 * Builds the banner texts once and hands out a reference to them, so callers must not outlive or
 * modify anything: the array lasts until the program ends.
 */
#include "bench/banner.h"

namespace orvo {

const char* const kPlatformWord = "Linux x64";

namespace {
constexpr const char* kStillEngineVersion = "1.0";
constexpr const char* kVideoEngineVersion = "1.0";
}  // namespace

const std::string (&bannerLines())[3] {
    // Built on the first call; later calls return the same array.
    static const std::string lines[3] = {
        std::string("Orvo Bench (Orvo Image ") + kStillEngineVersion + ", Orvo Video " +
            kVideoEngineVersion + ") " + kPlatformWord,
        "Times the still-image and video denoisers on every combination of CPU cores and GPUs.",
        "Close other programs while it runs: the speeds it reports depend on an idle machine.\n",
    };
    return lines;
}

}  // namespace orvo
