/*
 * Builds a settings key by zeroing byte ranges in a copy of the record and hashing the copy. The
 * ranges are fixed offsets into FilterSettings, so a change to the layout of that record has to be
 * carried over to these tables, or fields that matter would drop out of the key.
 */
#include "filter/settings_normalization.h"

#include <cstring>

#include "runtime/hashes.h"

namespace orvo {

namespace {

// Inclusive byte ranges of the record.
struct ByteRange {
    size_t first, last;
};

// Temporal fields, meaningless while the temporal filter is off.
constexpr ByteRange kTemporalFields[] = {{208, 215}, {217, 217}, {220, 227}, {296, 307},
                                         {318, 318}, {320, 339}, {352, 363}};
// Dust-and-scratches fields, meaningless while that stage is off.
constexpr ByteRange kDustFields[] = {{220, 227}, {300, 303}};
// Bytes the engine never reads.
constexpr ByteRange kUnreadBytes[] = {{172, 204}, {240, 256}, {264, 267}, {308, 308},
                                      {312, 317}, {364, 775}, {780, 2827}};
constexpr ByteRange kSpatialFields[] = {{4, 71}, {260, 263}};
constexpr ByteRange kArtifactFields[] = {{76, 95}};
constexpr ByteRange kEdgeFields[] = {{100, 111}};
constexpr ByteRange kDetailFields[] = {{116, 143}};
constexpr ByteRange kSharpeningFields[] = {{145, 145}, {148, 171}, {340, 351}};

template <size_t N>
void clearRanges(uint8_t* b, const ByteRange (&ranges)[N], bool when = true) {
    if (!when) return;
    // Both ends are included, hence the + 1: {145, 145} clears one byte, {4, 71} clears 68.
    for (const ByteRange& r : ranges) std::memset(b + r.first, 0, r.last - r.first + 1);
}

}  // namespace

FilterSettings normalizedSettingsCopy(const FilterSettings& s) {
    FilterSettings copy;
    // A bytewise copy takes padding along as well, which matters because the hash runs over raw
    // bytes.
    std::memcpy(&copy, &s, sizeof copy);
    uint8_t* b = reinterpret_cast<uint8_t*>(&copy);
    const bool spatial = s.spatialEnabled != 0;
    clearRanges(b, kTemporalFields, !s.temporalEnabled);
    // With the temporal filter off, the ranges cleared above already contain both dust ranges, so
    // this case is needed only while it is on.
    clearRanges(b, kDustFields, s.temporalEnabled && !s.dustAndScratches);
    clearRanges(b, kUnreadBytes);
    clearRanges(b, kSpatialFields, !spatial);
    // Each stage from here on is part of the spatial filter: with that off, its fields are cleared
    // even if its own switch is set.
    clearRanges(b, kArtifactFields, !spatial || !s.artifactRemoval);
    clearRanges(b, kEdgeFields, !spatial || !s.edgeSmoothing);
    clearRanges(b, kDetailFields, !spatial || !s.detailRecovery);
    clearRanges(b, kSharpeningFields, !spatial || !s.sharpening);
    return copy;
}

uint64_t normalizeSettings(const FilterSettings& s) {
    FilterSettings copy = normalizedSettingsCopy(s);
    return hashBuffer(&copy, sizeof copy);
}

}  // namespace orvo
