#pragma once
// Copies named by DeviceBufferView records: each helper turns its views into (handle, byte
// offset) and calls the matching copy operation of the api with the other arguments passed
// through unchanged. Copies run on the calling thread's current stream and raise GPUError
// on failure.
#include <cstdint>

#include "gpu/gpu_api.h"

namespace orvo {

void transferHtoD(GPUApi& api, const void* src, const DeviceBufferView& dst, uint64_t bytes);
void transferHtoDRect(GPUApi& api, const void* src, uint64_t srcX, uint64_t srcY, uint64_t srcPitch,
                      const DeviceBufferView& dst, uint64_t dstX, uint64_t dstY, uint64_t dstPitch,
                      uint64_t width, uint64_t height);
void transferDtoH(GPUApi& api, const DeviceBufferView& src, void* dst, uint64_t bytes);
void transferDtoHRect(GPUApi& api, const DeviceBufferView& src, uint64_t srcX, uint64_t srcY, uint64_t srcPitch,
                      void* dst, uint64_t dstX, uint64_t dstY, uint64_t dstPitch, uint64_t width,
                      uint64_t height);
// The source comes first.
void transferDtoD(GPUApi& api, const DeviceBufferView& src, const DeviceBufferView& dst, uint64_t bytes);
void transferDtoDRect(GPUApi& api, const DeviceBufferView& src, uint64_t srcX, uint64_t srcY, uint64_t srcPitch,
                      const DeviceBufferView& dst, uint64_t dstX, uint64_t dstY, uint64_t dstPitch,
                      uint64_t width, uint64_t height);

}  // namespace orvo
