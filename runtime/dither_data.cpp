/*
 * Fills the dither table once from a deterministic recurrence and hands out one shared instance
 * through ditherData(). The seeds are fixed, so every construction yields the same floats.
 */
#include "runtime/dither_data.h"

namespace orvo {

template <class Encoder, int Variant>
BaseDitherData<Encoder, Variant>::BaseDitherData() {
    uintptr_t start = reinterpret_cast<uintptr_t>(storage_);
    // The outer mask leaves an aligned start in place: an address ending in 8 moves by 8, one
    // ending in 0 by 16 & 15 = 0.
    values_ = reinterpret_cast<float*>(storage_ + ((16 - (start & 15)) & 15));
    uint16_t previous = Encoder::kSeedLow;
    uint16_t current = Encoder::kSeedHigh;
    auto advance = [&](int steps) {
        for (int s = 0; s < steps; ++s) {
            uint16_t next = Encoder::next(previous, current);
            previous = current;
            current = next;
        }
    };
    // Float i takes x(10 i + 9): the first after nine steps, then every tenth value.
    advance(9);
    for (size_t i = 0; i < kCount; ++i) {
        values_[i] = Encoder::value(current);
        advance(10);
    }
}

template struct BaseDitherData<PlainDitherDataEncoder, 0>;

namespace {
constinit SQStatic<DitherData> g_ditherData{52, 0x06E78638};
}

const DitherData& ditherData() { return *g_ditherData; }

}  // namespace orvo
