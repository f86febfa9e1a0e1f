#pragma once
// Per channel and brightness slot a noise level relative to the profile, kept next to the
// noise profile in the profile record and copied with it.
#include <cstddef>
#include <cstdint>

namespace orvo {

constexpr int kBrightnessSlots = 9;  // slot k is centred on brightness 32 k (8-bit scale)

struct BrightnessSlot {
    float level;
    float factors[5];  // per frequency level
    int32_t sampleCount;
    uint8_t estimated;  // the level was rescaled rather than measured
    uint8_t locked;     // set from the caller's flag; a locked update is not averaged
    uint8_t high;       // level > 3
};
static_assert(sizeof(BrightnessSlot) == 32);

// Update modes.
enum BrightnessUpdateMode : uint32_t {
    kKeepMaximum = 0,
    kKeepMinimum = 1,
    kRunningAverage = 2,
    kReplace = 3,  // any other value makes updates do nothing
};

struct BrightnessNoiseTable {
    uint32_t updateMode;
    BrightnessSlot slots[3][kBrightnessSlots];  // channel, brightness slot
};
static_assert(sizeof(BrightnessNoiseTable) == 868);
static_assert(offsetof(BrightnessNoiseTable, slots) == 4);

// Slot of a mean brightness m on the 8-bit scale: truncate((m + 16) / 32) clamped to
// 0..8. A NaN mean falls into slot 0.
int brightnessSlotIndex(float m);

// Every slot: level 1, factors 1, count 0, flags cleared. The update mode is kept.
void resetBrightnessTable(BrightnessNoiseTable& table);

// Updates one slot with a new level, its five factors and the caller's lock flag under
// the given mode (see BrightnessUpdateMode).
void updateBrightnessSlot(BrightnessSlot& slot, float level, const float factors[5], bool locked,
                          uint32_t mode);

// For each channel c, updates slot brightnessSlotIndex(means[c]) of channel c under the
// table's mode.
void updateBrightnessTable(BrightnessNoiseTable& table, const float level[3], const float factors[3][5],
                           const float means[3], const bool locked[3]);

}  // namespace orvo
