/*
 * Lists the vector paths a test loops over and builds buffers whose payload starts at a chosen
 * misalignment. One allocation holds front guard, offset padding, payload and rear guard in that
 * order, and the base pointer sits just past the front guard for fill, check and release alike.
 */
#include "support/simd_test_support.h"

#include <new>

#include "runtime/cpu_info.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define ORVO_TEST_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define ORVO_TEST_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define ORVO_TEST_POISON(p, n) ((void)(p), (void)(n))
#define ORVO_TEST_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace orvo::test {

std::vector<SimdPath> testSimdPaths() {
    static const bool detected = (detectCPU(), true);
    (void)detected;
    // availableSimdPaths is given no capacity, so five must cover every path it can write.
    SimdPath paths[5];
    int n = availableSimdPaths(paths);
    return std::vector<SimdPath>(paths, paths + n);
}

GuardedBuffer::GuardedBuffer(size_t bytes, size_t offset) : bytes_(bytes), offset_(offset) {
    const size_t total = kGuard + offset + bytes + kGuard;
    // Since kGuard equals the alignment, base_ is itself 64-byte aligned, and an offset of 4 puts
    // the payload at 4 modulo 64.
    base_ = static_cast<uint8_t*>(::operator new(total, std::align_val_t(64))) + kGuard;
    std::memset(base_ - kGuard, kGuardByte, kGuard + offset);
    std::memset(base_ + offset + bytes, kGuardByte, kGuard);
    ORVO_TEST_POISON(base_ + offset + bytes, kGuard);
}

GuardedBuffer::~GuardedBuffer() {
    ORVO_TEST_UNPOISON(base_ + offset_ + bytes_, kGuard);
    ::operator delete(base_ - kGuard, std::align_val_t(64));
}

bool GuardedBuffer::guardsIntact() const {
    // The check reads the rear guard itself, so the poison has to be lifted first and put back
    // afterwards.
    ORVO_TEST_UNPOISON(base_ + offset_ + bytes_, kGuard);
    bool ok = true;
    for (size_t i = 0; i < kGuard + offset_; ++i) ok &= (base_ - kGuard)[i] == kGuardByte;
    for (size_t i = 0; i < kGuard; ++i) ok &= base_[offset_ + bytes_ + i] == kGuardByte;
    ORVO_TEST_POISON(base_ + offset_ + bytes_, kGuard);
    return ok;
}

GuardedFloats::GuardedFloats(int64_t n, size_t offset, const float* values)
    : GuardedBuffer(static_cast<size_t>(n) * sizeof(float), offset) {
    for (int64_t i = 0; i < n; ++i) floats()[i] = values ? values[i] : canary();
}

float GuardedFloats::canary() {
    const uint32_t bits = 0x7FC0DEADu;
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}

}  // namespace orvo::test
