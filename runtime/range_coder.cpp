#include "runtime/range_coder.h"

namespace orvo {

namespace {

constexpr uint32_t kTop = 1u << 24;
constexpr uint32_t kBottom = 1u << 16;

void writeByte(RangeEncoder& e, uint8_t byte) {
    if (e.next < e.end) {
        *e.next++ = byte;
        ++e.count;
    } else {
        e.error = kRangeOutputFull;
    }
}

// Sum of the frequencies below s, walking the shorter way from the cached partial sum.
uint32_t cumulativeBelow(FrequencyModel& m, uint32_t s) {
    const uint32_t k = m.cacheIndex;
    uint32_t c;
    if (s < k && k - s < s) {  // down from the cache
        c = m.cacheSum;
        for (uint32_t i = s; i < k; ++i) c -= m.freq[i];
        m.cacheIndex = s;
        m.cacheSum = c;
    } else if (s < k) {  // up from 0; the cached sum covers freq[s], which is about to grow
        c = 0;
        for (uint32_t i = 0; i < s; ++i) c += m.freq[i];
        if (m.adaptive) m.cacheSum += m.increment;
    } else if (s - k < m.symbolCount - s) {  // up from the cache
        c = m.cacheSum;
        for (uint32_t i = k; i < s; ++i) c += m.freq[i];
        m.cacheIndex = s;
        m.cacheSum = c;
    } else {  // down from the total
        c = m.total;
        for (uint32_t i = s; i < m.symbolCount; ++i) c -= m.freq[i];
    }
    return c;
}

void halveFrequencies(FrequencyModel& m) {
    uint32_t total = 0;
    for (uint32_t i = 0; i < m.symbolCount; ++i) {
        m.freq[i] -= m.freq[i] / 2;  // rounds up, so no frequency becomes 0
        total += m.freq[i];
    }
    m.total = total;
    m.cacheIndex = 0;
    m.cacheSum = 0;
}

}  // namespace

bool initFrequencyModel(FrequencyModel& model, uint32_t symbolCount, uint32_t* table,
                        const uint32_t* initialFrequencies, uint32_t increment, uint32_t limit,
                        bool adaptive) {
    if (symbolCount == 0 || limit > kMaxModelTotal) return true;
    if (adaptive && (symbolCount > limit || increment > kMaxModelTotal)) return true;
    uint64_t total = 0;
    for (uint32_t i = 0; i < symbolCount; ++i) {
        uint32_t f = initialFrequencies ? initialFrequencies[i] : 1;
        if (f == 0 || f > kMaxModelTotal) return true;
        total += f;
    }
    if (total > kMaxModelTotal) return true;
    for (uint32_t i = 0; i < symbolCount; ++i) table[i] = initialFrequencies ? initialFrequencies[i] : 1;
    model.freq = table;
    model.total = static_cast<uint32_t>(total);
    model.increment = increment;
    model.limit = limit;
    model.adaptive = adaptive ? 1 : 0;
    model.cacheIndex = 0;
    model.cacheSum = 0;
    model.symbolCount = symbolCount;
    return false;
}

void initRangeEncoder(RangeEncoder& encoder, uint8_t* buffer, size_t size) {
    encoder.low = 0;
    encoder.range = 0xFFFFFFFFu;
    encoder.count = 0;
    encoder.error = kRangeOk;
    encoder.next = buffer;
    encoder.end = buffer + size;
}

int encodeSymbol(RangeEncoder& e, FrequencyModel& m, uint32_t symbol) {
    if (symbol >= m.symbolCount) {
        e.error = kRangeBadSymbol;
        return -1;
    }
    const uint32_t f = m.freq[symbol];
    const uint32_t c = cumulativeBelow(m, symbol);
    const uint32_t r = e.range / m.total;  // >= 1: range >= 2^16 >= total
    e.low += c * r;
    e.range = r * f;
    for (;;) {
        if ((e.low ^ (e.low + e.range)) >= kTop) {
            if (e.range >= kBottom) break;
            e.range = (0u - e.low) & (kBottom - 1);
        }
        writeByte(e, static_cast<uint8_t>(e.low >> 24));
        e.range <<= 8;
        e.low <<= 8;
    }
    if (m.adaptive) {
        m.freq[symbol] = f + m.increment;
        m.total += m.increment;
        // Halving repeats until the total is within the limit again (one halving for the
        // models the program uses); it ends because symbolCount <= limit.
        while (m.total > m.limit) {
            uint32_t before = m.total;
            halveFrequencies(m);
            if (m.total == before) break;
        }
    }
    return 0;
}

void flushRangeEncoder(RangeEncoder& e) {
    for (int i = 0; i < 4; ++i) {
        writeByte(e, static_cast<uint8_t>(e.low >> 24));
        e.low <<= 8;
    }
}

size_t deltaRangeEncode(const uint8_t* data, size_t n, uint8_t* buffer, size_t size) {
    uint32_t table[256];
    FrequencyModel model;
    initFrequencyModel(model, 256, table, nullptr, 4, 65535, true);
    RangeEncoder encoder;
    initRangeEncoder(encoder, buffer, size);
    if (n > 0) {
        encodeSymbol(encoder, model, data[0]);
        for (size_t i = 1; i < n; ++i) encodeSymbol(encoder, model, static_cast<uint8_t>(data[i] - data[i - 1]));
    }
    flushRangeEncoder(encoder);
    return encoder.count;
}

}  // namespace orvo
