#pragma once
// The texts a benchmark prints: its header, the speed texts and the settings tables.
#include <cstdint>
#include <string>
#include <vector>

#include "filter/filter_settings.h"

namespace orvo {

class Benchmark;

// "Normal", "High", "Highest" for quality values 0..2 (another value is a fatal check).
const char* qualityModeName(int64_t quality);

// "1 <noun>" for one, else "<n> <noun>s" (so 0 gives "0 cores").
std::string countText(int64_t n, const std::string& noun);
std::string enabledText(bool flag);
// The names of the frequency levels that the filter processes for the settings, from
// "High" down, joined by ", ".
std::string frequencyList(const FilterSettings& settings);
// "Luminance", "Cr", "Cb" of the set flags, in this order, joined by ", ".
std::string channelList(bool luminance, bool cr, bool cb);
// "<label>\t<value>\n", and the same after four blanks.
std::string tableRow(const std::string& label, const std::string& value);
std::string indentedTableRow(const std::string& label, const std::string& value);

// The speed with three significant digits, or every integer digit from 1000 up (never an
// exponent), followed by a blank and the unit: "12.3 MPix/sec", "12346 MPix/sec".
std::string formatSpeedText(double speed, const char* unit);

// The settings table of the still-image benchmark for a width x height test image.
std::string stillSettingsTable(const FilterSettings& settings, int64_t width, int64_t height);
// The settings table of the video benchmark (sampleType 0 8-bit, 1 16-bit, 2 float).
std::string videoSettingsTable(const FilterSettings& settings, int64_t width, int64_t height, bool interlaced,
                               int32_t sampleType);

// The header texts, one output line each (the settings table is one text of many lines):
// the table, what the search tries, the CPU model and one line per GPU.
std::vector<std::string> headerTexts(const Benchmark& benchmark);

}  // namespace orvo
