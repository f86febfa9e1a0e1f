/*
 * Maintains noise levels by channel and brightness: a channel's mean brightness selects a slot,
 * and the table's mode decides whether a new level replaces the stored one, is averaged with it or
 * is dropped. A reset slot has a count of 0, which lets the next update in any of the four modes
 * fill it, locked or not.
 */
#include "filter/brightness_noise_table.h"

#include <cmath>

namespace orvo {

int brightnessSlotIndex(float m) {
    // A mean of 100 gives 3.625 and so slot 3, which covers 80 up to but not including 112.
    float s = (m + 16.0f) / 32.0f;
    // Both limits are handled before the cast, because converting NaN or an out-of-range float to
    // int is undefined.
    if (!(s >= 1.0f)) return 0;  // also NaN
    if (s >= 8.0f) return 8;
    return static_cast<int>(s);
}

void resetBrightnessTable(BrightnessNoiseTable& table) {
    for (auto& channel : table.slots) {
        for (BrightnessSlot& s : channel) {
            s.level = 1.0f;
            for (float& f : s.factors) f = 1.0f;
            s.sampleCount = 0;
            s.estimated = 0;
            s.locked = 0;
            s.high = 0;
        }
    }
}

namespace {

void storeSlot(BrightnessSlot& slot, float level, const float factors[5], bool locked) {
    slot.level = level;
    for (int i = 0; i < 5; ++i) slot.factors[i] = factors[i];
    slot.sampleCount = 1;
    slot.estimated = 0;
    slot.locked = locked ? 1 : 0;
    slot.high = level > 3.0f ? 1 : 0;
}

}  // namespace

void updateBrightnessSlot(BrightnessSlot& slot, float level, const float factors[5], bool locked,
                          uint32_t mode) {
    // A slot that is empty, only estimated or locked takes any new value.
    const bool replaceable = slot.sampleCount == 0 || slot.estimated || slot.locked;
    switch (mode) {
        case kKeepMaximum:
            // A locked update cannot displace a measured, unlocked slot even with a higher level,
            // whereas a slot stored as locked gives way to the next update whatever its level.
            if (replaceable || (level > slot.level && !locked)) storeSlot(slot, level, factors, locked);
            break;
        case kKeepMinimum:
            if (replaceable || (level < slot.level && !locked)) storeSlot(slot, level, factors, locked);
            break;
        case kRunningAverage:
            if (replaceable) {
                storeSlot(slot, level, factors, locked);
            } else if (!locked) {
                // The newest level always weighs one half, whatever sampleCount says: levels 1, 2
                // and 4 in turn give 1, 1.5 and 2.75.
                slot.level = (level + slot.level) / 2.0f;
                for (int i = 0; i < 5; ++i) slot.factors[i] = (factors[i] + slot.factors[i]) / 2.0f;
                slot.sampleCount += 1;
                slot.estimated = 0;
                slot.high = slot.level > 3.0f ? 1 : 0;
            }
            break;
        case kReplace:
            storeSlot(slot, level, factors, locked);
            break;
        default:
            break;
    }
}

void updateBrightnessTable(BrightnessNoiseTable& table, const float level[3], const float factors[3][5],
                           const float means[3], const bool locked[3]) {
    for (int c = 0; c < 3; ++c) {
        updateBrightnessSlot(table.slots[c][brightnessSlotIndex(means[c])], level[c], factors[c], locked[c],
                             table.updateMode);
    }
}

}  // namespace orvo
