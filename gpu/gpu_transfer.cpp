/*
 * Forwards copies between host and device memory to the given api, splitting each device view into
 * its buffer handle and byte offset. Host pointers pass through unchanged, and no state is kept
 * here, so errors and completion are entirely up to the api called.
 */
#include "gpu/gpu_transfer.h"

namespace orvo {

void transferHtoD(GPUApi& api, const void* src, const DeviceBufferView& dst, uint64_t bytes) {
    api.memcpyHtoD(src, dst.handle, viewByteOffset(dst), bytes);
}

// The view's offset travels separately from dstX and dstY, so the coordinates must not already
// include it. Each side has its own pitch, which lets the two row layouts differ.
void transferHtoDRect(GPUApi& api, const void* src, uint64_t srcX, uint64_t srcY, uint64_t srcPitch,
                      const DeviceBufferView& dst, uint64_t dstX, uint64_t dstY, uint64_t dstPitch,
                      uint64_t width, uint64_t height) {
    api.memcpyHtoDRect(src, srcX, srcY, srcPitch, dst.handle, viewByteOffset(dst), dstX, dstY, dstPitch, width,
                       height);
}

void transferDtoH(GPUApi& api, const DeviceBufferView& src, void* dst, uint64_t bytes) {
    api.memcpyDtoH(src.handle, viewByteOffset(src), dst, bytes);
}

void transferDtoHRect(GPUApi& api, const DeviceBufferView& src, uint64_t srcX, uint64_t srcY, uint64_t srcPitch,
                      void* dst, uint64_t dstX, uint64_t dstY, uint64_t dstPitch, uint64_t width,
                      uint64_t height) {
    api.memcpyDtoHRect(src.handle, viewByteOffset(src), srcX, srcY, srcPitch, dst, dstX, dstY, dstPitch, width,
                       height);
}

// Each view supplies its own offset, so two views of one buffer share a handle and differ only
// there.
void transferDtoD(GPUApi& api, const DeviceBufferView& src, const DeviceBufferView& dst, uint64_t bytes) {
    api.memcpyDtoD(src.handle, viewByteOffset(src), dst.handle, viewByteOffset(dst), bytes);
}

void transferDtoDRect(GPUApi& api, const DeviceBufferView& src, uint64_t srcX, uint64_t srcY, uint64_t srcPitch,
                      const DeviceBufferView& dst, uint64_t dstX, uint64_t dstY, uint64_t dstPitch,
                      uint64_t width, uint64_t height) {
    api.memcpyDtoDRect(src.handle, viewByteOffset(src), srcX, srcY, srcPitch, dst.handle, viewByteOffset(dst),
                       dstX, dstY, dstPitch, width, height);
}

}  // namespace orvo
