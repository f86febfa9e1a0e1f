/*
 * Fills buffers with repeatable pseudo-random samples, all drawn through one helper that moves the
 * caller's state on, so consecutive fills continue one sequence.
 */
#include "image/test_content.h"

namespace orvo {

uint32_t testContentState = kTestContentSeed;

namespace {

uint32_t nextSample(uint32_t* state) {
    uint32_t s = *state, v = 0;
    for (int k = 0; k < 8; ++k) {
        // Each step adds at most 31, so eight give at most 248. Scaled by 257 that is 63736,
        // within both integer types.
        v += (s >> 16) & 31u;
        s = randomStep(s);
    }
    *state = s;
    return v;
}

}  // namespace

void fillRandom8(uint8_t* buffer, int64_t count, uint32_t* state) {
    for (int64_t i = 0; i < count; ++i) {
        uint32_t v = nextSample(state);
        buffer[i] = static_cast<uint8_t>(v > 255 ? 255 : v);
    }
}

void fillRandom16(uint16_t* buffer, int64_t count, uint32_t* state) {
    for (int64_t i = 0; i < count; ++i) {
        uint32_t v = nextSample(state) * 257u;
        buffer[i] = static_cast<uint16_t>(v > 65535 ? 65535 : v);
    }
}

void fillRandomFloat(float* buffer, int64_t count, uint32_t* state) {
    for (int64_t i = 0; i < count; ++i) buffer[i] = static_cast<float>(nextSample(state));
}

}  // namespace orvo
