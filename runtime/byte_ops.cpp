/*
 * Copies and fills memory by handing a shrinking remainder from wide blocks to narrow ones:
 * 64-byte AVX blocks where the path allows, then SSE blocks, then 4-byte words and single bytes.
 * Each stage starts at the offset where the previous one stopped. The copy mode and the alignment
 * of the pointers decide between ordinary, aligned and streaming stores, and the scalar path goes
 * straight to words and bytes.
 */
#include "runtime/byte_ops.h"

#include <cstring>
#include <initializer_list>
#include <emmintrin.h>

#include "runtime/byte_ops_kernels.h"
#include "runtime/simd_path.h"

namespace orvo {

namespace {

bool aligned16(const void* p) { return (reinterpret_cast<uintptr_t>(p) & 15u) == 0; }
bool aligned32(const void* p) { return (reinterpret_cast<uintptr_t>(p) & 31u) == 0; }

__m128i load16(const uint8_t* p, bool aligned) {
    return aligned ? _mm_load_si128(reinterpret_cast<const __m128i*>(p))
                   : _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

// Aligned and Streaming stores fault unless the address is a multiple of 16, so a caller may pick
// them only after testing dst.
enum class Store { Unaligned, Aligned, Streaming };

void store16(uint8_t* p, __m128i v, Store how) {
    __m128i* q = reinterpret_cast<__m128i*>(p);
    switch (how) {
        case Store::Streaming: _mm_stream_si128(q, v); break;
        case Store::Aligned: _mm_store_si128(q, v); break;
        case Store::Unaligned: _mm_storeu_si128(q, v); break;
    }
}

// Copies whole blocks of `block` bytes (16, 32 or 64) with SSE; returns the bytes copied.
int64_t copyBlocksSse(uint8_t* dst, const uint8_t* src, int64_t n, int block, bool srcAligned, Store how,
                      bool prefetch) {
    int64_t i = 0;
    for (; i + block <= n; i += block) {
        // The test keeps the prefetched address inside the source: with more than 256 bytes left,
        // src + i + 256 is still before the end.
        if (prefetch && n - i > 256) _mm_prefetch(reinterpret_cast<const char*>(src + i + 256), _MM_HINT_NTA);
        __m128i v[4];
        for (int k = 0; k < block / 16; ++k) v[k] = load16(src + i + 16 * k, srcAligned);
        for (int k = 0; k < block / 16; ++k) store16(dst + i + 16 * k, v[k], how);
    }
    return i;
}

// 4-byte words, then single bytes.
void copyWordsAndBytes(uint8_t* dst, const uint8_t* src, int64_t n) {
    int64_t i = 0;
    // memcpy of a fixed 4 bytes allows any alignment of either pointer, where a cast to a word
    // pointer would not.
    for (; i + 4 <= n; i += 4) std::memcpy(dst + i, src + i, 4);
    for (; i < n; ++i) dst[i] = src[i];
}

void copyLarge(uint8_t* dst, const uint8_t* src, int64_t n, SimdPath path) {
    // The block loop prefetches 256 bytes ahead and so skips the first four 64-byte lines; they
    // are requested here, fewer for a short source.
    for (int64_t line = 0; line < 4 && line * 64 < n; ++line)
        _mm_prefetch(reinterpret_cast<const char*>(src + line * 64), _MM_HINT_NTA);
    int64_t done = path >= SimdPath::Avx ? copyBlocks64Avx(dst, src, n, false, true)
                                         : copyBlocksSse(dst, src, n, 64, false, Store::Unaligned, true);
    // Less than 64 bytes remain, so each size runs at most once. For n = 127 the blocks are 64, 32
    // and 16, and the last 15 bytes go as three words and three bytes.
    for (int block : {32, 16})
        done += copyBlocksSse(dst + done, src + done, n - done, block, false, Store::Unaligned, false);
    copyWordsAndBytes(dst + done, src + done, n - done);
}

}  // namespace

void copyBytes(void* dstVoid, const void* srcVoid, int64_t n, int mode) {
    if (n <= 0) return;
    uint8_t* dst = static_cast<uint8_t*>(dstVoid);
    const uint8_t* src = static_cast<const uint8_t*>(srcVoid);
    const SimdPath path = simdPath();
    if (path == SimdPath::Scalar) return copyWordsAndBytes(dst, src, n);
    if (mode == kCopyLarge) return copyLarge(dst, src, n, path);

    // A streaming request with an unaligned dst quietly becomes an ordinary copy.
    const bool streaming = mode == kCopyStreaming && aligned16(dst);
    int64_t done = 0;
    // AVX streaming needs 32-byte alignment. A dst aligned to just 16 skips this step, and the SSE
    // loop below streams all the whole 32-byte blocks instead.
    if (path >= SimdPath::Avx && n >= 64 && (!streaming || aligned32(dst)))
        done = copyBlocks64Avx(dst, src, n, streaming, false);
    const bool useAligned = path == SimdPath::SseAligned;
    // dst stays 16-byte aligned after the 64-byte blocks, so the streaming case holds.
    const Store how = streaming ? Store::Streaming
                                : (useAligned && aligned16(dst + done) ? Store::Aligned : Store::Unaligned);
    done += copyBlocksSse(dst + done, src + done, n - done, 32, useAligned && aligned16(src + done), how, false);
    // Streaming stores are weakly ordered: fence them before another thread may read dst.
    if (streaming) _mm_sfence();
    copyWordsAndBytes(dst + done, src + done, n - done);
}

void fillPattern(void* dstVoid, const void* pattern, int64_t n) {
    if (n <= 0) return;
    uint8_t* dst = static_cast<uint8_t*>(dstVoid);
    uint32_t word;
    // Four pattern bytes are read even when n is smaller than 4.
    std::memcpy(&word, pattern, 4);
    const SimdPath path = simdPath();
    int64_t i = 0;
    if (path >= SimdPath::Avx && n >= 64) i = fillBlocks64Avx(dst, word, n);
    if (path != SimdPath::Scalar) {
        const __m128i v = _mm_set1_epi32(static_cast<int32_t>(word));
        for (; i + 32 <= n; i += 32) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), v);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i + 16), v);
        }
    }
    // For n = 70 on the AVX path, i is 64 here, one word brings it to 68, and the last two bytes
    // take the first two pattern bytes.
    for (; i + 4 <= n; i += 4) std::memcpy(dst + i, &word, 4);
    // Every block is a whole number of words, so the last bytes start a new group.
    std::memcpy(dst + i, &word, static_cast<size_t>(n - i));
}

}  // namespace orvo
