// The two default filter records compared byte by byte with records built from raw
// offsets, so a field at a wrong offset or a stray non-zero reserved byte shows.
#include "filter/filter_settings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace orvo {
namespace {

// Starts as all zeros, so each offset that a test doesn't write is expected to be zero in the real
// record too, padding and reserved bytes included.
class RawRecord {
public:
    RawRecord() : bytes_(kFilterSettingsSize, 0) {}
    void u8(size_t at, uint8_t v) { bytes_.at(at) = v; }
    void i32(size_t at, int32_t v) { put(at, &v, 4); }
    // Writes consecutive floats from one offset: three values at 60 fill 60, 64 and 68.
    void f32(size_t at, std::initializer_list<float> vs) {
        for (float v : vs) { put(at, &v, 4); at += 4; }
    }
    const uint8_t* data() const { return bytes_.data(); }

private:
    void put(size_t at, const void* v, size_t n) {
        // A failed check returns from put before the copy, so a wrong offset fails the test
        // instead of writing past the buffer.
        ASSERT_LE(at + n, bytes_.size());
        std::memcpy(&bytes_[at], v, n);
    }
    std::vector<uint8_t> bytes_;
};

// Fields equal in both records.
RawRecord commonRecord() {
    RawRecord r;
    r.u8(0, 1);
    r.f32(4, {1});
    r.f32(8, {1, 1, 1, 1, 1});
    r.f32(28, {1, 1, 1, 1, 1});
    r.f32(48, {1, 1, 1});
    r.u8(72, 1);
    r.f32(84, {1, 1, 1});
    r.f32(100, {0.5f, 0.3f, 0});
    r.f32(116, {1});
    r.f32(128, {1, 1, 1, 1});
    r.u8(145, 1);
    r.f32(148, {1, 0, 0});
    // Both ends are included; byte 183 is the one in this run that stays 0.
    for (size_t b = 172; b <= 204; ++b) r.u8(b, b == 183 ? 0 : 1);
    r.f32(212, {1});
    r.f32(224, {1.5f});
    r.f32(236, {1});
    for (size_t b = 240; b <= 256; ++b) r.u8(b, 1);
    r.f32(272, {0.75f, 1, 1, 1});
    for (size_t b = 288; b < 296; ++b) r.u8(b, 1);
    r.f32(296, {1, 1});
    r.f32(320, {1, 1, 1, 1, 1});
    r.i32(340, 1);
    r.i32(344, 1);
    r.i32(348, 1);
    r.u8(776, '5');
    r.u8(777, '0');
    r.u8(778, 'd');
    return r;
}

TEST(FilterSettings, StillDefaultsMatchTheRecordByteForByte) {
    RawRecord r = commonRecord();
    r.f32(60, {0.6f, 0.8f, 0.8f});
    r.f32(76, {1, 1});
    r.u8(112, 1);
    r.f32(160, {1, 0.5f, 0});
    r.i32(208, 1);
    r.i32(260, 1);
    const FilterSettings& s = stillFilterDefaults();
    EXPECT_EQ(std::memcmp(&s, r.data(), kFilterSettingsSize), 0);
    EXPECT_EQ(s.veryLowFrequencies(), 1.0f);
    EXPECT_EQ(s.ultraLowFrequencies(), 1.0f);
    EXPECT_EQ(s.temporalEnabled, 0);
}

TEST(FilterSettings, VideoDefaultsMatchTheRecordByteForByte) {
    RawRecord r = commonRecord();
    // Overwrites the fifth of the ones that commonRecord() put at 28, since 28 + 4 * 4 = 44. The
    // shared fields therefore have to be written first.
    r.f32(44, {0});  // ultra-low frequencies off
    r.f32(60, {0.4f, 0.8f, 0.8f});
    r.f32(76, {1.5f, 1.5f});
    r.f32(160, {1, 0, 0});
    r.u8(205, 1);
    r.i32(208, 2);
    const FilterSettings& s = videoFilterDefaults();
    EXPECT_EQ(std::memcmp(&s, r.data(), kFilterSettingsSize), 0);
    EXPECT_EQ(s.veryLowFrequencies(), 1.0f);
    EXPECT_EQ(s.ultraLowFrequencies(), 0.0f);
    EXPECT_EQ(s.temporalRadius, 2);
    EXPECT_EQ(s.spatialQuality, 0);
}

TEST(FilterSettings, CopyIsWholeRecordAndDefaultsAreStable) {
    FilterSettings copy = videoFilterDefaults();
    // The change must stay in the copy, because the defaults are handed out by reference to one
    // shared object.
    copy.temporalRadius = 5;
    EXPECT_EQ(videoFilterDefaults().temporalRadius, 2);
    EXPECT_EQ(&stillFilterDefaults(), &stillFilterDefaults());
    copy = stillFilterDefaults();
    EXPECT_EQ(std::memcmp(&copy, &stillFilterDefaults(), sizeof copy), 0);
}

}  // namespace
}  // namespace orvo
