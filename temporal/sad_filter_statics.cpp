/*
 * Builds the displacement tables a block search reads: rings of (dx, dy) offsets, two windows per
 * block size and, for the oriented sets, lists that sort ring 1 by direction. The rings must exist
 * before the sectors, because the sector lists hold indices into ring 1 rather than offsets. Three
 * sets are built into one record, and a failure on the way releases what was built before it goes
 * on to the caller. A global holder creates the record through the two specialisations near the
 * end.
 */
#include "temporal/sad_filter_statics.h"

#include <cmath>
#include <cstdlib>
#include <new>

#include "runtime/fatal_error.h"
#include "runtime/tagged_allocator.h"

namespace orvo {

namespace {

constexpr uint32_t kTagRing1 = 38036888;
constexpr uint32_t kTagRing2 = 38036889;
constexpr uint32_t kTagTent = 39019910;
constexpr uint32_t kTagConstant = 39019911;
constexpr uint32_t kTagSectorLists = 38036881;
constexpr uint32_t kTagSectorCounts = 38036888;
// Room per ring of the oriented sets. Outer radius 16 keeps d2 up to 16 * 17 = 272, about 3.14 *
// 272 = 855 offsets, which fits; radius 17 would need about 960 and fail the check in buildRing.
constexpr int64_t kOrientedCapacity = 896;

constinit SQStatic<SADFilterStatics> g_sadFilterStatics{1000, 0x5C7109E1};

// Appends every kept offset of the ring with outer radius R and inner radius r0.
int64_t buildRing(int32_t* dx, int32_t* dy, int64_t capacity, int64_t r0, int64_t R) {
    int64_t count = 0;
    for (int64_t y = -R; y <= R; ++y) {
        for (int64_t x = -R; x <= R; ++x) {
            const int64_t d2 = x * x + y * y;
            // R * (R + 1) is the integer form of a distance below R + 0.5. For R = 8 the limit is
            // 72, so (6, 6) with 72 is kept and (8, 3) with 73 is dropped. An inner radius of 1
            // removes just (0, 0).
            if (d2 < r0 * r0 || d2 > R * (R + 1)) continue;
            ORVO_CHECK_MSG(count < capacity, "search ring exceeds its capacity", 0x5C7109E2u,
                           static_cast<uint64_t>(capacity));
            dx[count] = static_cast<int32_t>(x);
            dy[count] = static_cast<int32_t>(y);
            ++count;
        }
    }
    return count;
}

int64_t ringIndex(const SearchOffsets& set, int32_t dx, int32_t dy) {
    for (int64_t i = 0; i < set.ring1Count; ++i)
        if (set.ring1Dx[i] == dx && set.ring1Dy[i] == dy) return i;
    return -1;
}

// Adds a ring index to a sector list unless it is absent (-1) or already listed.
void addToSector(OrientedSearchOffsets& set, int64_t sector, int64_t index) {
    if (index < 0) return;
    int32_t* list = set.sectorLists + sector * kSectorListCapacity;
    int32_t& n = set.sectorCounts[sector];
    // The duplicate test is needed because an offset and its negation both pass through
    // buildSectors and each adds the same pair, and because the angle rule and the strip rule
    // often pick the same sector.
    for (int32_t i = 0; i < n; ++i)
        if (list[i] == index) return;
    ORVO_CHECK_MSG(n < kSectorListCapacity, "direction sector list overflow", 0x5C7109E3u,
                   static_cast<uint64_t>(sector));
    list[n++] = static_cast<int32_t>(index);
}

void addPair(OrientedSearchOffsets& set, int64_t sector, int64_t a, int64_t b) {
    addToSector(set, sector, a);
    addToSector(set, sector, b);
}

void buildSectors(OrientedSearchOffsets& set, bool overlap) {
    const int64_t d = set.sectorCount;
    const double w = M_PI / static_cast<double>(d);
    const double q = w / 2.0;
    // Radius of the two points that set the strip's width below; without overlap it is halved,
    // which gives strips half as wide.
    const double rho = overlap ? static_cast<double>(set.stripRadius) : static_cast<double>(set.stripRadius / 2);
    for (int64_t i = 0; i < d * kSectorListCapacity; ++i) set.sectorLists[i] = 0;
    // The counts must be 0 before the first addPair, since addToSector uses them as the append
    // position.
    for (int64_t i = 0; i < d; ++i) set.sectorCounts[i] = 0;
    for (int64_t p = 0; p < set.ring1Count; ++p) {
        const int32_t px = set.ring1Dx[p];
        const int32_t py = set.ring1Dy[p];
        const int64_t neg = ringIndex(set, -px, -py);
        // Adding q centres sector 0 on angle 0, and the two subtractions fold the angle into [0,
        // pi), so opposite offsets meet. With 8 sectors of 22.5 degrees, (2, 1) lies at 26.6,
        // becomes 37.8 and falls in sector 1; being past that sector's centre of 33.75, it also
        // joins sector 2 when overlap is on.
        double theta = std::atan2(static_cast<double>(py), static_cast<double>(px)) + M_PI + q;
        if (theta >= M_PI) theta -= M_PI;
        if (theta >= M_PI) theta -= M_PI;
        int64_t c = static_cast<int64_t>(std::floor(theta / w));
        if (c >= d) c = d - 1;  // theta below pi keeps c below d; rounding cannot pass it
        addPair(set, c, p, neg);
        if (overlap) {
            const double centre = (static_cast<double>(c) + 0.5) * w;
            // The neighbours wrap round because directions repeat after pi: the last sector
            // borders sector 0.
            if (theta >= centre) addPair(set, (c + 1) % d, p, neg);
            if (theta <= centre) addPair(set, (c - 1 + d) % d, p, neg);
        }
        for (int64_t l = 0; l < d; ++l) {
            const double a = static_cast<double>(l) * w;
            const double ax = rho * std::cos(a - q), ay = rho * std::sin(a - q);
            const double bx = rho * std::cos(a + q), by = rho * std::sin(a + q);
            const double vx = -(ax + bx), vy = -(ay + by);
            // The cross products tell on which side of two parallel lines, running along the
            // sector's axis, the offset lies; opposite signs or a zero mean it is inside the
            // strip. With 8 sectors and rho 8 the half width is 8 * sin(11.25 degrees) = 1.56, so
            // sector 0 takes the offsets with |dy| <= 1, whatever their angle.
            const double c0 = vx * (py - ay) - vy * (px - ax);
            const double c1 = vx * (py - by) - vy * (px - bx);
            if (c0 * c1 <= 0.0) addPair(set, l, p, neg);
        }
    }
}

template <class T>
void freeMember(T*& p) {
    freeTagged(p);
    p = nullptr;
}

}  // namespace

// The set must be empty on entry, as its pointers are overwritten without being freed.
void initSearchOffsets(SearchOffsets& set, int64_t innerRadius, int64_t radius1, int64_t radius2,
                       int64_t constant, int64_t windowSize, int64_t capacity) {
    ORVO_CHECK(capacity > 0 && capacity < (int64_t(1) << 24) && windowSize > 0 && windowSize <= 1024,
               0x5C7109E4u, static_cast<uint64_t>(capacity));
    set.capacity = capacity;
    set.radius1 = radius1;
    set.radius2 = radius2;
    set.windowSize = windowSize;
    set.ring1Storage = static_cast<int32_t*>(mallocTagged(capacity * 8, kTagRing1));
    set.ring2Storage = static_cast<int32_t*>(mallocTagged(capacity * 8, kTagRing2));
    set.ring1Dx = set.ring1Storage;
    set.ring1Dy = set.ring1Storage + capacity;
    set.ring2Dx = set.ring2Storage;
    set.ring2Dy = set.ring2Storage + capacity;
    set.ring1Count = buildRing(set.ring1Dx, set.ring1Dy, capacity, innerRadius, radius1);
    set.ring2Count = buildRing(set.ring2Dx, set.ring2Dy, capacity, innerRadius, radius2);

    const int64_t n = windowSize;
    const int64_t h = n / 2;
    // For an even n this equals h * h, the product at the centre, so the tent peaks at 1. With n =
    // 16, D is 64; row 8, column 15 gives 1 * 8 / 64 = 0.125, and row 0 and column 0 are 0.
    const int64_t D = (n * h) / 2;
    set.tentWindow = static_cast<float*>(mallocTagged(n * n * 4, kTagTent));
    set.constantWindow = static_cast<float*>(mallocTagged(n * n * 4, kTagConstant));
    for (int64_t i = 0; i < n; ++i) {
        for (int64_t j = 0; j < n; ++j) {
            const int64_t v = (h - std::llabs(j - h)) * (h - std::llabs(i - h));
            set.tentWindow[i * n + j] = static_cast<float>(v) / static_cast<float>(D);
            set.constantWindow[i * n + j] = static_cast<float>(constant);
        }
    }
}

void initOrientedSearchOffsets(OrientedSearchOffsets& set, int64_t innerRadius, int64_t radius1,
                               int64_t radius2, int64_t sectorCount, bool overlap, int64_t constant,
                               int64_t windowSize) {
    ORVO_CHECK(sectorCount > 0 && sectorCount <= 64, 0x5C7109E5u, static_cast<uint64_t>(sectorCount));
    initSearchOffsets(set, innerRadius, radius1, radius2, constant, windowSize, kOrientedCapacity);
    set.sectorCount = sectorCount;
    set.stripRadius = radius1;
    set.sectorLists =
        static_cast<int32_t*>(mallocTagged(sectorCount * kSectorListCapacity * 4, kTagSectorLists));
    set.sectorCounts = static_cast<int32_t*>(mallocTagged(sectorCount * 4, kTagSectorCounts));
    buildSectors(set, overlap);
}

void destroySearchOffsets(SearchOffsets& set) {
    freeMember(set.ring1Storage);
    freeMember(set.ring2Storage);
    freeMember(set.tentWindow);
    freeMember(set.constantWindow);
    // These point into the storage blocks freed above, so they are cleared and not freed.
    set.ring1Dx = set.ring1Dy = set.ring2Dx = set.ring2Dy = nullptr;
    set.ring1Count = set.ring2Count = 0;
}

void destroyOrientedSearchOffsets(OrientedSearchOffsets& set) {
    freeMember(set.sectorCounts);
    freeMember(set.sectorLists);
    destroySearchOffsets(set);
    set.sectorCount = 0;
}

void initSADFilterStatics(SADFilterStatics& record) {
    // A member that fails part-way is torn down with the ones before it (unbuilt blocks are
    // null and freeing them does nothing).
    try {
        initOrientedSearchOffsets(record.scale1, 1, 8, 8, 8, true, 16, 16);
        initOrientedSearchOffsets(record.scale2, 2, 16, 16, 16, true, 32, 32);
        initSearchOffsets(record.wide, 4, 24, 24, 24, 32, 1856);
    } catch (...) {
        destroySearchOffsets(record.wide);
        destroyOrientedSearchOffsets(record.scale2);
        destroyOrientedSearchOffsets(record.scale1);
        throw;
    }
    // The pointers refer to members of this same record, so a copied record would still point into
    // the one it came from.
    record.sets[0] = &record.scale1;
    record.sets[1] = &record.scale2;
}

SADFilterStatics* createSADFilterStatics() {
    SADFilterStatics* record = new SADFilterStatics();
    try {
        initSADFilterStatics(*record);
    } catch (...) {
        // Frees just the record: initSADFilterStatics has already released the tables, which the
        // record's destructor does not do.
        delete record;
        throw;
    }
    return record;
}

void destroySADFilterStatics(SADFilterStatics* record) {
    if (record == nullptr) return;
    destroySearchOffsets(record->wide);
    destroyOrientedSearchOffsets(record->scale2);
    destroyOrientedSearchOffsets(record->scale1);
    delete record;
}

template <>
void* SQStatic<SADFilterStatics>::create() {
    instance_ = createSADFilterStatics();
    return instance_;
}

template <>
void SQStatic<SADFilterStatics>::destroy() {
    destroySADFilterStatics(instance_);
}

SADFilterStatics& sadFilterStatics() { return *g_sadFilterStatics; }

}  // namespace orvo
