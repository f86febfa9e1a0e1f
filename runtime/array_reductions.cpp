/*
 * Reduces float and int32 arrays to extremes, means, deviations, counts and nearest elements to a
 * bound. The kernel table is picked during the call, and a null table leaves the work to plain
 * loops. The min/max, counting and bounded-search kernels return how many leading elements they
 * handled, and a scalar loop finishes the rest in the same accumulators; chunkSum and rmsBlock32
 * give a complete answer instead. The integer functions work indirectly, from a count of the
 * opposite side or from an unsigned distance to the bound.
 */
#include "runtime/array_reductions.h"

#include "runtime/cpu_info.h"
#include "runtime/float_array_tables.h"
#include "runtime/simd_path.h"
#include "runtime/simd_vec.h"

namespace orvo {

namespace {

constexpr int64_t kSumChunk = 2048;

// The reduction table of the current path for this array; null on the scalar path.
const ReductionTable* reductionTableFor(const float* src) {
    const SimdPath path = simdPath();
    if (path >= SimdPath::Avx) return &reductionTableAvx();
    if (path == SimdPath::Scalar) return nullptr;
    // Below AVX the choice depends on the address as well as the path, so a table fetched for one
    // array may not suit another.
    return &reductionTableSse(sseAlignedOk(path, src));
}

// The integer search table of the current path; null on the scalar path. The bounded
// searches need SSE4.1 (their entries are null in the SSE2 table).
const IntSearchTable* intSearchTableFor() {
    const SimdPath path = simdPath();
    if (simdAvx2Ok(path)) return &intSearchTableAvx2();
    if (simdSse41Ok(path)) return &intSearchTableSse41();
    if (path >= SimdPath::SseUnaligned) return &intSearchTableSse2();
    return nullptr;
}

// Sum of x, or of (x - mean)^2, in single-precision chunks added up in double.
double chunkedSum(const float* src, int64_t n, float mean, bool squares) {
    double sum = 0.0;
    const ReductionTable* t = reductionTableFor(src);
    for (int64_t i = 0; i < n; i += kSumChunk) {
        // The last chunk may be shorter: n = 5000 gives 2048, 2048 and 904. No tail loop follows
        // chunkSum, so a kernel has to cope with a length that is no multiple of its vector width.
        int64_t m = n - i < kSumChunk ? n - i : kSumChunk;
        if (t) {
            sum += t->chunkSum(src + i, m, mean, squares);
        } else {
            // Without a table each element is widened before it is added, so this result can
            // differ in its last digits from the single-precision kernels.
            for (int64_t j = i; j < i + m; ++j) {
                double d = squares ? double(src[j]) - mean : double(src[j]);
                sum += squares ? d * d : d;
            }
        }
    }
    return sum;
}

float storeResult(float* out, float v) {
    if (out) *out = v;
    return v;
}

// Counts the elements strictly on one side of t. Callers subtract this from n to get the inclusive
// count on the other side: for {1, 5, 7} and t = 5 one element is above, so 3 - 1 = 2 are at most
// 5.
template <bool Above>
int64_t countBeyond(const int32_t* src, int32_t t, int64_t n) {
    int64_t count = 0, done = 0;
    if (const IntSearchTable* table = intSearchTableFor())
        done = (Above ? table->countAbove : table->countBelow)(src, t, n, &count);
    for (int64_t i = done; i < n; ++i) count += Above ? src[i] > t : src[i] < t;
    return count;
}

// Least unsigned distance to the bound over the qualifying elements (all ones if none).
template <bool AtMost>
uint32_t minDistance(const int32_t* src, int32_t bound, int64_t n) {
    uint32_t m = 0xFFFFFFFFu;
    int64_t done = 0;
    const IntSearchTable* table = intSearchTableFor();
    auto kernel = table ? (AtMost ? table->minDistanceAtMost : table->minDistanceAtLeast) : nullptr;
    if (kernel) done = kernel(src, bound, n, &m);
    for (int64_t i = done; i < n; ++i) {
        // Unsigned subtraction avoids signed overflow when the values lie far apart: the distance
        // from INT32_MIN to INT32_MAX is 0xFFFFFFFF.
        const uint32_t x = static_cast<uint32_t>(src[i]), b = static_cast<uint32_t>(bound);
        const bool wrongSide = AtMost ? src[i] > bound : src[i] < bound;
        const uint32_t d = wrongSide ? 0xFFFFFFFFu : (AtMost ? b - x : x - b);
        m = d < m ? d : m;
    }
    return m;
}

}  // namespace

void minMaxArray(const float* src, float* outMin, float* outMax, int64_t n) {
    // The kernel gets both variables by address and the tail loop goes on from what it leaves
    // there, so they need their starting values before the call.
    float mn = 3.4028235e38f, mx = -3.4028235e38f;
    int64_t done = 0;
    if (n > 0) {
        if (const ReductionTable* t = reductionTableFor(src)) done = t->minMax(src, n, &mn, &mx);
    }
    for (int64_t i = done; i < n; ++i) {
        mn = minf(src[i], mn);
        mx = maxf(src[i], mx);
    }
    *outMin = mn;
    *outMax = mx;
}

float meanArray(const float* src, float* outMean, int64_t n) {
    if (n <= 0) return storeResult(outMean, 0.0f);
    return storeResult(outMean, static_cast<float>(chunkedSum(src, n, 0.0f, false) / double(n)));
}

float stdDevAbout(const float* src, float mean, float* outDev, int64_t n) {
    if (n <= 0) return storeResult(outDev, 0.0f);
    return storeResult(outDev, static_cast<float>(sqrtd(chunkedSum(src, n, mean, true) / double(n))));
}

float rmsBlock32(const float* block, int64_t rowStepBytes, float mean) {
    if (const ReductionTable* t = reductionTableFor(nullptr)) return t->rmsBlock32(block, rowStepBytes, mean);
    double sum = 0.0;
    // The row step is in bytes, so rows advance through a char pointer; stepping a float pointer
    // would move four times as far.
    const char* row = reinterpret_cast<const char*>(block);
    for (int y = 0; y < 32; ++y, row += rowStepBytes) {
        const float* p = reinterpret_cast<const float*>(row);
        for (int x = 0; x < 32; ++x) sum += (double(p[x]) - mean) * (double(p[x]) - mean);
    }
    return sqrtf1(static_cast<float>(sum / 1024.0));
}

void countAtMostArray(const float* src, float t, int64_t* outCount, int64_t n) {
    int64_t count = 0, done = 0;
    if (n > 0) {
        if (const ReductionTable* table = reductionTableFor(src)) done = table->countAtMost(src, t, n, &count);
    }
    for (int64_t i = done; i < n; ++i) count += src[i] <= t;
    *outCount = count;
}

int32_t countAtMostInts(const int32_t* src, int32_t t, int64_t n) {
    if (n <= 0) return 0;
    return static_cast<int32_t>(n - countBeyond<true>(src, t, n));
}

int32_t countAtLeastInts(const int32_t* src, int32_t t, int64_t n) {
    if (n <= 0) return 0;
    return static_cast<int32_t>(n - countBeyond<false>(src, t, n));
}

int32_t maxAtMostArray(const int32_t* src, int32_t bound, int64_t n) {
    // For bound 10 and {3, 8, 12} the least distance is 2, giving 8. Subtracting the all-ones
    // distance adds 1 modulo 2^32, so with bound INT32_MAX "none" reads INT32_MIN, a value an
    // element could also hold.
    return static_cast<int32_t>(static_cast<uint32_t>(bound) - minDistance<true>(src, bound, n));
}

int32_t minAtLeastArray(const int32_t* src, int32_t bound, int64_t n) {
    // For bound 5 and {3, 8, 12} the least distance is 3, giving 8; adding all ones is the same as
    // subtracting 1.
    return static_cast<int32_t>(static_cast<uint32_t>(bound) + minDistance<false>(src, bound, n));
}

}  // namespace orvo
