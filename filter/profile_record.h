#pragma once
// The noise-profile record that the benchmark owns and the engine copies: the profile
// block, the brightness table, the stored sample copy, the user's detail factors and the
// cached fingerprint of it all.
#include <cstdint>

#include "filter/brightness_noise_table.h"
#include "filter/noise_profile.h"
#include "runtime/tagged_buffer.h"

namespace orvo {

constexpr int kDetailFactors = 10;
// d0 is an overall noise-level setting on a logarithmic scale (each unit above 25
// multiplies the noise level by 1.1); d1 scales all noise; d2..d6 scale the frequency
// levels 0..4; d7, d8, d9 scale the three colour-transformed channels.
constexpr float kNeutralDetailFactors[kDetailFactors] = {25, 1, 1, 1, 1, 1, 1, 1, 1, 1};

// Copies go through copyProfileRecord; the record owns its sample copy and attachment.
struct ProfileRecord {
    // The stored sample, delta-range-coded per plane; blocks exist when sampleCopyStored.
    uint8_t* sampleCopyPlanes[3] = {};
    int32_t sampleCopySizes[3] = {};
    int32_t sampleCopyWidth = 0, sampleCopyHeight = 0;
    uint8_t hashValid = 0;  // hash holds profileHash of the record; cleared whenever it changes
    uint64_t hash = 0;
    NoiseProfile noiseProfile;
    BrightnessNoiseTable brightnessTable{};
    uint8_t sampleCopyStored = 0;
    int32_t sampleWidth = 0, sampleHeight = 0;  // written by the profile build
    int32_t furtherValues[6] = {};              // carried by copies, zero otherwise
    float detailFactors[kDetailFactors] = {};
    uint32_t adjustmentWord = 0;
    uint8_t reserved[4096] = {};
    TaggedBuffer attachment;
    uint8_t trailing48[48] = {};
    int32_t trailingWord = 0;
    uint8_t trailing501[501] = {};
};

// Constructs an empty record: a fresh profile block, brightness table reset with update
// mode 3 (replace), no sample copy, hash not valid, neutral detail factors, zero elsewhere.
void initProfileRecord(ProfileRecord& r);
// Frees the sample copy (when stored) and the attachment; clears hash valid.
void destroyProfileRecord(ProfileRecord& r);
// Deep copy of source into destination; returns destination. Copying a record onto
// itself changes nothing.
ProfileRecord& copyProfileRecord(ProfileRecord& destination, const ProfileRecord& source);

// Fingerprint of everything a record carries, computed once and then cached until the
// record's writer clears hashValid.
uint64_t profileHash(ProfileRecord& r);
// The same fingerprint, computed afresh without touching the cache.
uint64_t computeProfileHash(const ProfileRecord& r);

// RAII owner of one record, for owners that hold it by value.
class ProfileRecordHolder {
public:
    ProfileRecordHolder() { initProfileRecord(record); }
    ~ProfileRecordHolder() { destroyProfileRecord(record); }
    ProfileRecordHolder(const ProfileRecordHolder&) = delete;
    ProfileRecordHolder& operator=(const ProfileRecordHolder&) = delete;
    ProfileRecord record;
};

}  // namespace orvo
