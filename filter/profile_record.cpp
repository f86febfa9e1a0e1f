/*
 * Manages the lifetime, deep copying and fingerprint of a profile record. A record goes through
 * initProfileRecord before anything else, because copying into it and destroying it both free what
 * its fields say it owns. The sampleCopyStored flag decides whether the plane pointers and sizes
 * count, and hashValid whether the cached hash does; code that changes a record directly has to
 * clear hashValid itself.
 */
#include "filter/profile_record.h"

#include <cstring>

#include "runtime/fatal_error.h"
#include "runtime/hashes.h"
#include "runtime/tagged_allocator.h"

namespace orvo {

namespace {

constexpr uint32_t kSampleCopyTags[3] = {0x95B9F01Cu, 0x538C891Du, 0x76CF82D1u};

// Clearing the pointers and the flag makes a second call harmless. Sizes and dimensions keep their
// old values, which mean nothing while the flag is 0.
void freeSampleCopy(ProfileRecord& r) {
    if (r.sampleCopyStored) {
        for (uint8_t*& p : r.sampleCopyPlanes) {
            if (p) freeTagged(p);
            p = nullptr;
        }
        r.sampleCopyStored = 0;
    }
}

}  // namespace

// Overwrites the pointers without freeing them, so it is meant for raw storage or a destroyed
// record; on a live one the sample copy would leak.
void initProfileRecord(ProfileRecord& r) {
    for (int p = 0; p < 3; ++p) {
        r.sampleCopyPlanes[p] = nullptr;
        r.sampleCopySizes[p] = 0;
    }
    r.sampleCopyWidth = r.sampleCopyHeight = 0;
    r.sampleCopyStored = 0;
    r.hashValid = 0;
    r.hash = 0;
    r.noiseProfile = NoiseProfile();
    resetBrightnessTable(r.brightnessTable);
    r.brightnessTable.updateMode = kReplace;
    initTaggedBuffer(r.attachment);
    r.sampleWidth = r.sampleHeight = 0;
    std::memset(r.furtherValues, 0, sizeof r.furtherValues);
    for (int i = 0; i < kDetailFactors; ++i) r.detailFactors[i] = kNeutralDetailFactors[i];
    r.adjustmentWord = 0;
    std::memset(r.reserved, 0, sizeof r.reserved);
    std::memset(r.trailing48, 0, sizeof r.trailing48);
    r.trailingWord = 0;
    std::memset(r.trailing501, 0, sizeof r.trailing501);
}

void destroyProfileRecord(ProfileRecord& r) {
    freeSampleCopy(r);
    r.hashValid = 0;
    releaseTaggedBuffer(r.attachment);
}

// The destination must be initialised, since its old sample copy is freed first. The self-copy
// test has to precede that, or the record would free the very planes it is about to read.
ProfileRecord& copyProfileRecord(ProfileRecord& d, const ProfileRecord& s) {
    if (&d == &s) return d;
    freeSampleCopy(d);
    d.hashValid = 0;
    // Copying raw bytes suits the fingerprint, which hashes this block as raw bytes too, so source
    // and copy give the same sum.
    std::memcpy(static_cast<void*>(&d.noiseProfile), &s.noiseProfile, sizeof d.noiseProfile);
    std::memcpy(&d.brightnessTable, &s.brightnessTable, sizeof d.brightnessTable);

    d.sampleCopyStored = s.sampleCopyStored;
    if (s.sampleCopyStored) {
        d.sampleCopyWidth = s.sampleCopyWidth;
        d.sampleCopyHeight = s.sampleCopyHeight;
        for (int p = 0; p < 3; ++p) {
            const int32_t n = s.sampleCopySizes[p];
            ORVO_CHECK_MSG(n >= 0 && (n == 0 || s.sampleCopyPlanes[p]), "corrupt sample copy", 0x510C9A13u,
                           static_cast<uint64_t>(static_cast<uint32_t>(n)));
            d.sampleCopySizes[p] = n;
            d.sampleCopyPlanes[p] = static_cast<uint8_t*>(mallocTagged(n, kSampleCopyTags[p]));
            // An empty plane may have a null source pointer, so memcpy is skipped for it.
            if (n > 0) std::memcpy(d.sampleCopyPlanes[p], s.sampleCopyPlanes[p], static_cast<size_t>(n));
        }
    }

    assignTaggedBuffer(d.attachment, s.attachment);
    d.sampleWidth = s.sampleWidth;
    d.sampleHeight = s.sampleHeight;
    std::memcpy(d.furtherValues, s.furtherValues, sizeof d.furtherValues);
    std::memcpy(d.detailFactors, s.detailFactors, sizeof d.detailFactors);
    d.adjustmentWord = s.adjustmentWord;
    std::memcpy(d.reserved, s.reserved, sizeof d.reserved);
    std::memcpy(d.trailing48, s.trailing48, sizeof d.trailing48);
    d.trailingWord = s.trailingWord;
    std::memcpy(d.trailing501, s.trailing501, sizeof d.trailing501);

    // The source is const, so a hash computed here is cached only in the copy. It is valid there
    // because the fingerprint covers the contents of the owned blocks and not their addresses.
    d.hash = s.hashValid ? s.hash : computeProfileHash(s);
    d.hashValid = 1;
    return d;
}

// Adds up separate hashes of the pieces, wrapping modulo 2^64. How fields are grouped is part of
// the result: furtherValues is hashed value by value but detailFactors as one block, and changing
// either would change the fingerprint of an unchanged record.
uint64_t computeProfileHash(const ProfileRecord& r) {
    auto h = [](const void* p, size_t n) { return hashBuffer(p, n); };
    uint64_t sum = h(&r.noiseProfile, sizeof r.noiseProfile);
    for (const auto& channel : r.brightnessTable.slots) sum += h(channel, sizeof channel);
    sum += h(&r.brightnessTable.updateMode, sizeof r.brightnessTable.updateMode);
    sum += h(&r.sampleWidth, sizeof r.sampleWidth);
    sum += h(&r.sampleHeight, sizeof r.sampleHeight);
    for (const int32_t& v : r.furtherValues) sum += h(&v, sizeof v);
    sum += h(r.detailFactors, sizeof r.detailFactors);
    sum += h(&r.adjustmentWord, sizeof r.adjustmentWord);
    sum += h(r.reserved, sizeof r.reserved);
    sum += h(r.trailing48, sizeof r.trailing48);
    sum += h(&r.trailingWord, sizeof r.trailingWord);
    sum += h(r.trailing501, sizeof r.trailing501);
    sum += 2;
    if (r.attachment.size > 0 && r.attachment.data) sum += h(r.attachment.data, static_cast<size_t>(r.attachment.size));
    // Planes enter the sum only under the stored flag, so sizes left over from a freed copy have
    // no effect.
    if (r.sampleCopyStored) {
        for (int p = 0; p < 3; ++p) {
            if (r.sampleCopySizes[p] > 0 && r.sampleCopyPlanes[p])
                sum += h(r.sampleCopyPlanes[p], static_cast<size_t>(r.sampleCopySizes[p]));
        }
    }
    return sum;
}

uint64_t profileHash(ProfileRecord& r) {
    if (!r.hashValid) {
        r.hash = computeProfileHash(r);
        r.hashValid = 1;
    }
    return r.hash;
}

}  // namespace orvo
