#pragma once
// An owned byte buffer on the tagged allocator.
#include <cstdint>

namespace orvo {

struct TaggedBuffer {
    uint8_t* data = nullptr;  // block of mallocTagged, null when empty
    int64_t size = 0;         // bytes

    TaggedBuffer() = default;
    ~TaggedBuffer();
    TaggedBuffer(const TaggedBuffer&) = delete;  // copies go through assignTaggedBuffer
    TaggedBuffer& operator=(const TaggedBuffer&) = delete;
    TaggedBuffer(TaggedBuffer&& other) noexcept;
    TaggedBuffer& operator=(TaggedBuffer&& other) noexcept;
};

// Empty: no block, size 0 (does not free; for raw storage).
void initTaggedBuffer(TaggedBuffer& buffer);
// Frees the block when there is one; the buffer is empty afterwards.
void releaseTaggedBuffer(TaggedBuffer& buffer);
// Frees the buffer's block, then copies the source's bytes into a new block when it has any;
// otherwise the buffer stays empty.
void assignTaggedBuffer(TaggedBuffer& buffer, const TaggedBuffer& source);

}  // namespace orvo
