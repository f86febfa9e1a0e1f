#include "runtime/hashes.h"

#include <emmintrin.h>

#include <cstring>

#include "runtime/simd_path.h"

namespace orvo {

namespace {

// The mixing step of every hash here: x * 65537 + (y >> 16), modulo 2^32.
inline uint32_t mix(uint32_t x, uint32_t y) { return x + (x << 16) + (y >> 16); }

inline uint32_t load32(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);  // x86-64 is little-endian, as the hashes read their words
    return v;
}

// The word loop, byte tail and finalisation shared by hashBuffer and hashBlocks.
uint64_t hashTail(const uint8_t* p, size_t n, uint32_t b, uint32_t h) {
    for (; n >= 8; n -= 8, p += 8) {
        uint32_t lo = load32(p);
        uint32_t hi = load32(p + 4);
        h += hi;
        b = mix(b + lo + h, h);
        h = mix(h + b, b);
    }
    for (; n > 0; --n, ++p) {
        b = mix(b + h + *p, h);
        h = mix(h + b, b);
    }
    uint32_t c = mix(b + h, h);
    uint32_t e = mix(h + c, c);
    for (int i = 0; i < 3; ++i) {
        c = mix(c + e, e);
        e = mix(e + c, c);
    }
    c = mix(c + e, e);
    return (static_cast<uint64_t>(c) << 32) | mix(e + c, c);
}

constexpr uint32_t kLaneA[4] = {0x8446E784u, 0x7E5775A0u, 0xA5E29603u, 0xE1D78B4Cu};
constexpr uint32_t kLaneB[4] = {0x88EF21B0u, 0xBE7D9B92u, 0xD6FFE2B5u, 0xEBE47EE5u};
constexpr uint32_t kLaneC[4] = {0xE1D78B4Cu, 0x4627A3F6u, 0xD1833A90u, 0x742BD754u};
constexpr uint32_t kLaneD[4] = {0xDF7A9809u, 0x0F5FC675u, 0x46569513u, 0x7F357A0Bu};

inline __m128i loadLane(const uint32_t* v) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(v)); }

// Element-wise mix(x, y) on four lanes.
inline __m128i mix4(__m128i x, __m128i y) {
    return _mm_add_epi32(_mm_add_epi32(x, _mm_slli_epi32(x, 16)), _mm_srli_epi32(y, 16));
}

}  // namespace

uint64_t hashBuffer(const void* data, size_t n) {
    return hashTail(static_cast<const uint8_t*>(data), n, 0x7E1C0527u, 0x5228E1B8u);
}

uint64_t hashString(const char* text) {
    if (!text) return 0x3B02967CA5E321F9ull;
    return hashBuffer(text, std::strlen(text));
}

uint64_t hashBlocksScalar(const void* data, size_t n) {
    const uint8_t* p = static_cast<const uint8_t*>(data);
    uint32_t a[4], b[4], c[4], d[4];
    std::memcpy(a, kLaneA, sizeof a);
    std::memcpy(b, kLaneB, sizeof b);
    std::memcpy(c, kLaneC, sizeof c);
    std::memcpy(d, kLaneD, sizeof d);
    for (; n >= 64; n -= 64, p += 64) {
        for (int k = 0; k < 4; ++k) {
            a[k] += load32(p + 4 * k);
            b[k] += load32(p + 16 + 4 * k);
            c[k] += load32(p + 32 + 4 * k);
            d[k] += load32(p + 48 + 4 * k);
            a[k] = mix(a[k] + b[k], b[k]);
            c[k] = mix(c[k] + d[k], d[k]);
            b[k] = mix(b[k] + a[k], a[k]);
            d[k] = mix(d[k] + c[k], c[k]);
        }
    }
    uint32_t l[4];
    for (int k = 0; k < 4; ++k) l[k] = a[k] + b[k] + c[k] + d[k];
    return hashTail(p, n, l[0] + l[2], l[1] + l[3]);
}

uint64_t hashBlocks(const void* data, size_t n) {
    if (simdPath() == SimdPath::Scalar) return hashBlocksScalar(data, n);
    const uint8_t* p = static_cast<const uint8_t*>(data);
    __m128i a = loadLane(kLaneA), b = loadLane(kLaneB), c = loadLane(kLaneC), d = loadLane(kLaneD);
    for (; n >= 64; n -= 64, p += 64) {
        a = _mm_add_epi32(a, _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
        b = _mm_add_epi32(b, _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16)));
        c = _mm_add_epi32(c, _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 32)));
        d = _mm_add_epi32(d, _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 48)));
        a = mix4(_mm_add_epi32(a, b), b);
        c = mix4(_mm_add_epi32(c, d), d);
        b = mix4(_mm_add_epi32(b, a), a);
        d = mix4(_mm_add_epi32(d, c), c);
    }
    uint32_t l[4];
    _mm_storeu_si128(reinterpret_cast<__m128i*>(l), _mm_add_epi32(_mm_add_epi32(a, b), _mm_add_epi32(c, d)));
    return hashTail(p, n, l[0] + l[2], l[1] + l[3]);
}

}  // namespace orvo
