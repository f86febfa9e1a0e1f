#pragma once
// A small adaptive range coder (carry-less, byte output) that packs the byte planes of the
// noise profile's stored sample copy.
#include <cstddef>
#include <cstdint>

namespace orvo {

struct RangeEncoder {
    uint32_t low = 0;      // low end of the coding interval
    uint32_t range = 0;    // width of the interval
    uint32_t count = 0;    // bytes written so far
    int32_t error = 0;     // 0 none, 1 a symbol outside the model, 2 the output was full
    uint8_t* next = nullptr;  // next output position
    uint8_t* end = nullptr;   // end of the output buffer
};

enum RangeEncoderError : int32_t {
    kRangeOk = 0,
    kRangeBadSymbol = 1,
    kRangeOutputFull = 2,
};

struct FrequencyModel {
    uint32_t* freq = nullptr;  // symbolCount frequencies (caller-provided table)
    uint32_t total = 0;        // sum of all frequencies
    uint32_t increment = 0;    // added to a symbol's frequency after it is coded
    uint32_t limit = 0;        // when total exceeds it, all frequencies are halved
    uint8_t adaptive = 0;      // 1: frequencies adapt after each symbol
    uint32_t cacheIndex = 0;   // a symbol index k ...
    uint32_t cacheSum = 0;     // ... and the cumulative frequency of the symbols below k
    uint32_t symbolCount = 0;
};

// Largest total (and limit) the coder works with: after normalisation the range is at
// least 2^16, so every symbol keeps a non-empty interval.
constexpr uint32_t kMaxModelTotal = 65536;

// Sets up a model over `table` (symbolCount entries): initialFrequencies (may be null) is
// copied into it, otherwise every frequency is 1. Returns true when the model is refused:
// limit or total above 65,536, no symbols or a zero frequency (a zero-width symbol would
// make the coder loop for ever); for an adaptive model also an increment above 65,536 or
// more symbols than the limit (halving could then never bring the total back under it).
bool initFrequencyModel(FrequencyModel& model, uint32_t symbolCount, uint32_t* table,
                        const uint32_t* initialFrequencies, uint32_t increment, uint32_t limit,
                        bool adaptive);

void initRangeEncoder(RangeEncoder& encoder, uint8_t* buffer, size_t size);

// Codes one symbol; returns -1 (error 1) when symbol >= symbolCount, else 0.
int encodeSymbol(RangeEncoder& encoder, FrequencyModel& model, uint32_t symbol);

// Writes the four bytes of low, most significant first.
void flushRangeEncoder(RangeEncoder& encoder);

// Codes data[0] and then the byte differences (data[i] - data[i-1]) mod 256 with an adaptive
// 256-symbol model into buffer; returns the number of bytes written (at most size). n = 0
// codes nothing and writes only the flush bytes.
size_t deltaRangeEncode(const uint8_t* data, size_t n, uint8_t* buffer, size_t size);

}  // namespace orvo
