/*
 * Checks the range encoder and its frequency models by decoding their output with an independent
 * decoder. RangeDecoder follows the encoder's interval step by step, while ReferenceModel
 * recomputes the sums from plain frequencies, so a bad cached sum shows up as a wrong symbol. The
 * reference must start from the same frequencies, increment and limit as the encoder's model and
 * update after each symbol, or the two drift apart. The later tests pin down the limits on output
 * space, symbols and model parameters.
 */
#include "runtime/range_coder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

namespace orvo {
namespace {

// The adaptive model as a decoder must track it: plain frequencies, no cached sums.
struct ReferenceModel {
    std::vector<uint32_t> freq;
    uint32_t increment, limit;
    bool adaptive;

    uint32_t total() const {
        uint32_t t = 0;
        for (uint32_t f : freq) t += f;
        return t;
    }
    uint32_t below(uint32_t s) const {
        uint32_t c = 0;
        for (uint32_t i = 0; i < s; ++i) c += freq[i];
        return c;
    }
    void update(uint32_t s) {
        if (!adaptive) return;
        freq[s] += increment;
        // Halving rounds up, so 5 becomes 3 and 1 stays 1: no symbol in use drops to frequency
        // zero. The loop can end only if the limit is at least the number of symbols.
        while (total() > limit)
            for (uint32_t& f : freq) f -= f / 2;
    }
};

// Decoder of the carry-less range code the encoder writes.
class RangeDecoder {
public:
    RangeDecoder(const uint8_t* data, size_t size) : p_(data), end_(data + size) {
        for (int i = 0; i < 4; ++i) code_ = (code_ << 8) | nextByte();
    }

    uint32_t decode(ReferenceModel& m) {
        const uint32_t total = m.total();
        const uint32_t r = range_ / total;
        uint32_t v = (code_ - low_) / r;
        // The division by total drops a remainder, so an offset can lie past the last slot. With
        // range 10 and total 3, r is 3 and offset 9 gives 3; clamping to 2 keeps the scan inside
        // freq.
        if (v >= total) v = total - 1;
        uint32_t s = 0, c = 0;
        while (c + m.freq[s] <= v) c += m.freq[s++];
        low_ += c * r;
        range_ = r * m.freq[s];
        for (;;) {
            // When both ends of the interval share their top byte, that byte is settled and is
            // shifted out. The loop ends with range_ at least 65,536, which keeps r at least 1 for
            // totals up to 65,536.
            if ((low_ ^ (low_ + range_)) >= (1u << 24)) {
                if (range_ >= (1u << 16)) break;
                // The ends straddle a top-byte boundary while the range is small. Cutting the
                // range at the next 64K boundary avoids a carry: low 0x12FFFF00 with range 0x1000
                // gets range 0x100, and the shift then makes it 0x10000.
                range_ = (0u - low_) & 0xFFFFu;
            }
            code_ = (code_ << 8) | nextByte();
            range_ <<= 8;
            low_ <<= 8;
        }
        m.update(s);
        return s;
    }

private:
    // Past the end zeros are supplied, so running out of bytes never reads beyond the buffer.
    uint8_t nextByte() { return p_ < end_ ? *p_++ : 0; }
    const uint8_t* p_;
    const uint8_t* end_;
    uint32_t low_ = 0, range_ = 0xFFFFFFFFu, code_ = 0;
};

std::vector<uint8_t> deltaDecode(const std::vector<uint8_t>& packed, size_t n) {
    // The total starts at 256 and grows by 4 per byte, so it first passes the limit at byte 16,320
    // (256 + 65,280 = 65,536).
    ReferenceModel m{std::vector<uint32_t>(256, 1), 4, 65535, true};
    RangeDecoder d(packed.data(), packed.size());
    std::vector<uint8_t> out(n);
    for (size_t i = 0; i < n; ++i) {
        uint8_t v = static_cast<uint8_t>(d.decode(m));
        // The first byte is stored as it is, the rest as differences modulo 256: after 255 a
        // difference of 3 gives 2.
        out[i] = i == 0 ? v : static_cast<uint8_t>(out[i - 1] + v);
    }
    return out;
}

std::vector<uint8_t> deltaEncode(const std::vector<uint8_t>& data, size_t capacity) {
    std::vector<uint8_t> buffer(capacity);
    size_t written = deltaRangeEncode(data.data(), data.size(), buffer.data(), buffer.size());
    EXPECT_LE(written, capacity);
    buffer.resize(written);
    return buffer;
}

TEST(RangeCoder, DeltaRoundTrip) {
    std::mt19937 rng(11);
    std::vector<std::vector<uint8_t>> inputs;
    inputs.push_back({42});
    inputs.push_back(std::vector<uint8_t>(1000, 7));
    std::vector<uint8_t> ramp(5000), noisy(20000), random(3000);
    for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = static_cast<uint8_t>(i * 3);
    // Smooth signal with small noise: the kind of plane the profile packs. Long enough for
    // the model to halve its frequencies many times.
    for (size_t i = 0; i < noisy.size(); ++i) noisy[i] = static_cast<uint8_t>(128 + 40 * ((i / 300) % 3) + rng() % 5);
    for (auto& b : random) b = static_cast<uint8_t>(rng());
    inputs.push_back(ramp);
    inputs.push_back(noisy);
    inputs.push_back(random);
    for (const auto& data : inputs) {
        std::vector<uint8_t> packed = deltaEncode(data, data.size() * 2 + 16);
        EXPECT_EQ(deltaDecode(packed, data.size()), data) << "size " << data.size();
    }
}

TEST(RangeCoder, DeltaSizes) {
    std::mt19937 rng(3);
    std::vector<uint8_t> equal(1000, 200), random(1000);
    for (auto& b : random) b = static_cast<uint8_t>(rng());
    size_t equalSize = deltaEncode(equal, 4096).size();
    size_t randomSize = deltaEncode(random, 4096).size();
    // After its first byte the equal input is 999 zero differences, which the model soon codes in
    // a small fraction of a byte.
    EXPECT_LT(equalSize * 10, randomSize);
    EXPECT_GT(randomSize, 900u);  // random bytes do not pack

    // A small buffer is never overrun; the bytes that fit are the start of the full code.
    std::vector<uint8_t> full = deltaEncode(random, 4096);
    // The 16-byte buffer is announced as 10, so the 0xEE at index 10 would reveal a write past the
    // capacity.
    std::vector<uint8_t> buffer(16, 0xEE);
    EXPECT_EQ(deltaRangeEncode(random.data(), random.size(), buffer.data(), 10), 10u);
    EXPECT_TRUE(std::equal(buffer.begin(), buffer.begin() + 10, full.begin()));
    EXPECT_EQ(buffer[10], 0xEE);

    // Nothing to code: only the flush bytes, and the data pointer is not read.
    uint8_t out[8];
    EXPECT_EQ(deltaRangeEncode(nullptr, 0, out, sizeof out), 4u);
}

TEST(RangeCoder, AdaptiveModelRoundTripOverLargeAlphabet) {
    // Many symbols, a large increment and a low limit: frequent halving, and symbols that
    // walk every path of the cached partial sums.
    const uint32_t symbols = 300;
    std::vector<uint32_t> init(symbols);
    // The starting values 1 to 7 add up to 1,197. With 24 added per symbol the total first exceeds
    // 4,000 at symbol 117 (1,197 + 2,808 = 4,005).
    for (uint32_t i = 0; i < symbols; ++i) init[i] = 1 + i % 7;
    std::vector<uint32_t> table(symbols);
    FrequencyModel model;
    ASSERT_FALSE(initFrequencyModel(model, symbols, table.data(), init.data(), 24, 4000, true));

    std::mt19937 rng(5);
    std::vector<uint32_t> message(20000);
    // About a quarter of the draws range over all 300 symbols; the rest pick one of nine multiples
    // of 37, from 0 to 296, so a few symbols grow frequent while the others stay rare.
    for (auto& s : message) s = (rng() % 4 == 0) ? rng() % symbols : (rng() % 9) * 37 % symbols;
    std::vector<uint8_t> buffer(message.size() * 2);
    RangeEncoder encoder;
    initRangeEncoder(encoder, buffer.data(), buffer.size());
    for (uint32_t s : message) ASSERT_EQ(encodeSymbol(encoder, model, s), 0);
    flushRangeEncoder(encoder);
    ASSERT_EQ(encoder.error, kRangeOk);
    EXPECT_LE(model.total, 4000u);
    buffer.resize(encoder.count);

    ReferenceModel ref{init, 24, 4000, true};
    RangeDecoder decoder(buffer.data(), buffer.size());
    for (size_t i = 0; i < message.size(); ++i) ASSERT_EQ(decoder.decode(ref), message[i]) << i;
    for (uint32_t i = 0; i < symbols; ++i) EXPECT_EQ(model.freq[i], ref.freq[i]);
}

TEST(RangeCoder, StaticModelRoundTrip) {
    const uint32_t init[4] = {1, 100, 5, 60000};
    uint32_t table[4];
    FrequencyModel model;
    // The total of 60,106 is close to 65,536, so r can be as small as 1, and symbol 0 owns a
    // single slot.
    ASSERT_FALSE(initFrequencyModel(model, 4, table, init, 0, 65536, false));
    const std::vector<uint32_t> message = {3, 3, 0, 1, 2, 3, 0, 0, 3, 2, 1, 3};
    uint8_t buffer[64];
    RangeEncoder encoder;
    initRangeEncoder(encoder, buffer, sizeof buffer);
    for (uint32_t s : message) encodeSymbol(encoder, model, s);
    flushRangeEncoder(encoder);
    ReferenceModel ref{std::vector<uint32_t>(init, init + 4), 0, 65536, false};
    RangeDecoder decoder(buffer, encoder.count);
    for (uint32_t s : message) EXPECT_EQ(decoder.decode(ref), s);
    EXPECT_EQ(model.total, 60106u);
}

TEST(RangeCoder, SymbolOutsideModelAndFullOutput) {
    uint32_t table[8];
    FrequencyModel model;
    ASSERT_FALSE(initFrequencyModel(model, 8, table, nullptr, 1, 100, true));
    EXPECT_EQ(model.total, 8u);
    uint8_t buffer[2];
    RangeEncoder encoder;
    initRangeEncoder(encoder, buffer, sizeof buffer);
    EXPECT_EQ(encodeSymbol(encoder, model, 8), -1);
    EXPECT_EQ(encoder.error, kRangeBadSymbol);
    EXPECT_EQ(model.total, 8u);  // the model did not change
    // The flush needs 4 bytes and finds 2: the new error replaces kRangeBadSymbol, and count stops
    // at the capacity.
    flushRangeEncoder(encoder);
    EXPECT_EQ(encoder.error, kRangeOutputFull);
    EXPECT_EQ(encoder.count, 2u);
}

TEST(RangeCoder, ModelRefusals) {
    uint32_t table[4];
    FrequencyModel model;
    const uint32_t zero[4] = {1, 0, 1, 1};
    const uint32_t big[4] = {30000, 30000, 5537, 1};  // total 65,538
    const uint32_t fits[4] = {30000, 30000, 5535, 1};  // total 65,536
    // True means refused. A zero frequency would leave its symbol without an interval, and a total
    // above 65,536 could make r zero in the decoder.
    EXPECT_TRUE(initFrequencyModel(model, 4, table, zero, 4, 1000, true));
    EXPECT_TRUE(initFrequencyModel(model, 4, table, big, 4, 65536, true));
    EXPECT_FALSE(initFrequencyModel(model, 4, table, fits, 4, 65536, true));
    EXPECT_TRUE(initFrequencyModel(model, 4, table, nullptr, 4, 65537, true));
    EXPECT_TRUE(initFrequencyModel(model, 0, table, nullptr, 4, 1000, true));
    EXPECT_TRUE(initFrequencyModel(model, 4, table, nullptr, 4, 3, true));  // more symbols than the limit
    EXPECT_FALSE(initFrequencyModel(model, 4, table, nullptr, 4, 3, false));  // a static model never halves
    EXPECT_FALSE(initFrequencyModel(model, 4, table, nullptr, 4, 4, true));
    EXPECT_TRUE(initFrequencyModel(model, 4, table, nullptr, 70000, 100, true));
}

}  // namespace
}  // namespace orvo
