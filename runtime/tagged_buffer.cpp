/*
 * Gives a byte buffer sole ownership of one tagged block. Destruction, move assignment and copying
 * all free the old block through releaseTaggedBuffer, which leaves the buffer empty and so may be
 * repeated.
 */
#include "runtime/tagged_buffer.h"

#include <cstring>
#include <utility>

#include "runtime/tagged_allocator.h"

namespace orvo {

TaggedBuffer::~TaggedBuffer() { releaseTaggedBuffer(*this); }

// The source is left empty, so its destructor does not free the block that moved here.
TaggedBuffer::TaggedBuffer(TaggedBuffer&& other) noexcept
    : data(std::exchange(other.data, nullptr)), size(std::exchange(other.size, 0)) {}

TaggedBuffer& TaggedBuffer::operator=(TaggedBuffer&& other) noexcept {
    // Moving a buffer onto itself must skip the release, which would free its own bytes.
    if (this != &other) {
        releaseTaggedBuffer(*this);
        data = std::exchange(other.data, nullptr);
        size = std::exchange(other.size, 0);
    }
    return *this;
}

void initTaggedBuffer(TaggedBuffer& buffer) {
    buffer.data = nullptr;
    buffer.size = 0;
}

void releaseTaggedBuffer(TaggedBuffer& buffer) {
    if (buffer.data) freeTagged(buffer.data);
    buffer.data = nullptr;
    buffer.size = 0;
}

void assignTaggedBuffer(TaggedBuffer& buffer, const TaggedBuffer& source) {
    if (&buffer == &source) return;  // releasing first would lose the bytes to copy
    releaseTaggedBuffer(buffer);
    if (source.data && source.size > 0) {
        // The tag is not 1, so running out of memory does not come back as null and the copy needs
        // no check.
        buffer.data = static_cast<uint8_t*>(mallocTagged(source.size, 0x95FC21F5u));
        std::memcpy(buffer.data, source.data, static_cast<size_t>(source.size));
        buffer.size = source.size;
    }
}

}  // namespace orvo
