/*
 * Works in two steps: a temporary tile of the image's own sample type is filled plane by plane
 * from one shared generator state, then copied row by row into the image's planes. The image must
 * be allocated beforehand, because its existing planes are the copy targets.
 */
#include "bench/test_image.h"

#include <algorithm>
#include <cstring>

#include "image/image.h"
#include "image/test_content.h"
#include "runtime/fatal_error.h"

namespace orvo {

void synthesizeTestImage(Image& image) {
    ORVO_CHECK(image.valid, 0x7C21D5E0u, 0);
    Image tile;
    tile.allocate(kTestTileSize, kTestTileSize, image.sampleType, false, false, false);
    constexpr int64_t kTileSamples = kTestTileSize * kTestTileSize;
    for (void* plane : tile.planes) {
        switch (image.sampleType) {
            case 0: fillRandom8(static_cast<uint8_t*>(plane), kTileSamples, &testContentState); break;
            case 1: fillRandom16(static_cast<uint16_t*>(plane), kTileSamples, &testContentState); break;
            default: fillRandomFloat(static_cast<float*>(plane), kTileSamples, &testContentState); break;
        }
    }

    const uint64_t sampleBytes = uint64_t(image.bytesPerSample);
    const uint64_t tileRowBytes = uint64_t(kTestTileSize) * sampleBytes;
    for (int p = 0; p < 3; ++p) {
        const auto* tilePlane = static_cast<const uint8_t*>(tile.planes[p]);
        auto* target = static_cast<uint8_t*>(image.planes[p]);
        for (uint64_t row = 0; row < image.height; ++row) {
            const uint8_t* source = tilePlane + (row % uint64_t(kTestTileSize)) * tileRowBytes;
            uint8_t* line = target + row * image.width * sampleBytes;
            // The last copy in a row is cut to the columns that remain: at width 1000 the copies
            // start at 0, 389 and 778, and the last one takes 222 samples.
            for (uint64_t column = 0; column < image.width; column += uint64_t(kTestTileSize)) {
                const uint64_t count = std::min<uint64_t>(uint64_t(kTestTileSize), image.width - column);
                std::memcpy(line + column * sampleBytes, source, count * sampleBytes);
            }
        }
    }
    invalidateContentStamp(image);
}

// Integer division makes the branches meet: 513 gives 256 like 514, while 511 gives 255 and a side
// of 1 gives 0.
int64_t profileCropSide(int64_t side) { return side >= 514 ? 256 : side / 2; }

}  // namespace orvo
