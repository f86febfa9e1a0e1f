#pragma once
// The pseudo-random generator of the synthetic test content: a 32-bit state seen as a stream
// of 16-bit words, each step appending w(n+1) = ((w(n-1) + w(n)) * 257 + (w(n) >> 8)) mod 65536.
#include <cstdint>

namespace orvo {

// One step: t = (s + (s >> 16)) * 257 + (s >> 24); next = ((t mod 65536) << 16) | (s >> 16).
constexpr uint32_t randomStep(uint32_t s) {
    uint32_t t = (s + (s >> 16)) * 257u + (s >> 24);
    return ((t & 0xFFFFu) << 16) | (s >> 16);
}

// Test content: each sample is the sum of ((s >> 16) & 31) over eight steps (0..248, mean
// 124), advancing *state by eight steps. The three fills give the same values for the same
// state, 16-bit ones scaled by 257.
void fillRandom8(uint8_t* buffer, int64_t count, uint32_t* state);
void fillRandom16(uint16_t* buffer, int64_t count, uint32_t* state);
void fillRandomFloat(float* buffer, int64_t count, uint32_t* state);

constexpr uint32_t kTestContentSeed = 0x137155BD;

// The process-wide generator state of the synthetic test image; starts at kTestContentSeed
// and is advanced only by the benchmark thread's fills.
extern uint32_t testContentState;

}  // namespace orvo
