#pragma once
// The shared dither table of the 8-bit sample conversion: 16,384 floats in [-63/256, 64/256],
// read as 64 rows of 256 (row r starts at float 256 r). Every row is 16-byte aligned.
#include <cstddef>
#include <cstdint>

#include "runtime/sq_static.h"

namespace orvo {

// How the dither values are produced: the plain encoder takes 7 bits of every tenth value of
// a 16-bit lagged sequence.
struct PlainDitherDataEncoder {
    static constexpr uint16_t kSeedLow = 0x2C74;   // x(-1), low half of the seed 0x93F02C74
    static constexpr uint16_t kSeedHigh = 0x93F0;  // x(0), its high half
    static constexpr uint16_t next(uint16_t previous, uint16_t current) {
        return static_cast<uint16_t>((static_cast<uint32_t>(previous) + current) * 257u + (current >> 8));
    }
    static constexpr float value(uint16_t x) { return static_cast<float>(static_cast<int>(x % 128) - 63) / 256.0f; }
};

template <class Encoder, int Variant>
struct BaseDitherData {
    static constexpr size_t kCount = 16384;
    static constexpr size_t kRowLength = 256;

    BaseDitherData();
    BaseDitherData(const BaseDitherData&) = delete;
    BaseDitherData& operator=(const BaseDitherData&) = delete;

    const float* values() const { return values_; }
    const float* row(size_t r) const { return values_ + kRowLength * (r % (kCount / kRowLength)); }

private:
    // The floats start at the first 16-byte aligned address inside the storage.
    unsigned char storage_[kCount * sizeof(float) + 16];
    float* values_;
};

using DitherData = BaseDitherData<PlainDitherDataEncoder, 0>;
static_assert(sizeof(DitherData) == 65560, "the dither record is 65,560 bytes");

// The process-wide table (order key 52), created on first use.
const DitherData& ditherData();

}  // namespace orvo
