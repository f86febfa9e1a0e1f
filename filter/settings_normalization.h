#pragma once
// The configuration key of a filter settings record: its hash with every field cleared
// that cannot affect the result, so that two records differing only there give one key.
#include <cstdint>

#include "filter/filter_settings.h"

namespace orvo {

// The settings with every field cleared that cannot affect the filter's result.
FilterSettings normalizedSettingsCopy(const FilterSettings& s);

// hashBuffer of normalizedSettingsCopy(s) over its 2,828 bytes.
uint64_t normalizeSettings(const FilterSettings& s);

}  // namespace orvo
