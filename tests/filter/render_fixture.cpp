/*
 * Sets up a filter engine for render tests and moves test planes into and out of images. The
 * constructor gives the engine the addresses of the fixture's own settings and profile record, so
 * tests change those members and then call render. buildProfile fills the record from a
 * per-process cache, and it has to run before a render that should succeed. The worker count and
 * the GPU manager are process-wide, so the destructor puts back what the fixture changed.
 */
#include "filter/render_fixture.h"

#include <cstring>
#include <map>
#include <memory>

#include "filter/noise_profile_builder.h"
#include "filter/render_image.h"
#include "gpu/gpu_subsystem.h"
#include "runtime/cpu_info.h"

namespace orvo::test {

RenderFixture::RenderFixture() : settings(stillFilterDefaults()) {
    detectCPU();  // the instruction-set flags the program runs with
    savedWorkers_ = cpuInfo().workerThreadCount.load();
    // The render asks the process-wide GPU manager for a session, as the benchmark does.
    if (!gpuManager()) {
        initGPUSubsystem();
        // Remembered so that the destructor leaves a GPU manager alone if it was already running.
        ownsGpuSide_ = true;
    }
    setFilterSettings(engine, &settings);
    setParameterTemplate(engine, &channelParamsTemplate());
    setProfileRecord(engine, &profile.record);
}

RenderFixture::~RenderFixture() {
    cpuInfo().workerThreadCount.store(savedWorkers_);
    if (ownsGpuSide_) shutdownGPUSubsystem();
}

namespace {

// Measuring a profile takes a while; each noise level is measured once per process.
const ProfileRecord& measuredProfile(float sigma) {
    static std::map<float, std::unique_ptr<ProfileRecordHolder>> cache;
    // A new sigma inserts a null pointer here, which marks the level as not yet measured. The
    // holder lives on the heap in a static map, so the returned reference stays valid for later
    // calls.
    auto& slot = cache[sigma];
    if (!slot) {
        slot = std::make_unique<ProfileRecordHolder>();
        const int64_t n = 256;
        Plane flat(n * n, 128.0f);
        std::vector<Plane> planes;
        // Fixed seeds make the profile repeatable, and each plane gets its own noise.
        for (int c = 0; c < 3; ++c) planes.push_back(addGaussianNoise(flat, sigma, 1000 + c));
        Image sample;
        fillImage(sample, planes, n, n, 0);
        FilterEngine engine;
        setProfileRecord(engine, &slot->record);
        buildNoiseProfile(engine, sample, true);
    }
    return slot->record;
}

}  // namespace

// Copying into the fixture's record keeps the address the engine was given.
void RenderFixture::buildProfile(float sigma) { copyProfileRecord(profile.record, measuredProfile(sigma)); }

bool RenderFixture::render(const Image& input, Image& output, int32_t outputType, int64_t workers) {
    cpuInfo().workerThreadCount.store(workers);
    return renderImage(engine, input, output, outputType);
}

void fillImage(Image& image, const std::vector<Plane>& planes, int64_t w, int64_t h, int32_t sampleType,
               bool singlePlane) {
    image.allocate(w, h, sampleType, singlePlane, false, false);
    const int count = singlePlane ? 1 : 3;
    for (int c = 0; c < count; ++c) {
        const Plane& p = planes[c];
        if (sampleType == 0) {
            const std::vector<uint8_t> b = toBytes(p);
            std::memcpy(image.planes[c], b.data(), b.size());
        } else {
            std::memcpy(image.planes[c], p.data(), sizeof(float) * p.size());
        }
    }
    // The samples were written straight through the plane pointers, so this comes after the last
    // write.
    invalidateContentStamp(image);
}

Plane planeOf(const Image& image, int c) {
    const int64_t n = static_cast<int64_t>(image.width * image.height);
    Plane p(n);
    if (image.sampleType == 0) {
        const auto* b = static_cast<const uint8_t*>(image.planes[c]);
        for (int64_t i = 0; i < n; ++i) p[i] = b[i];
    } else if (image.sampleType == 1) {
        const auto* b = static_cast<const uint16_t*>(image.planes[c]);
        // 257 is 65535 / 255, so 65535 becomes 255 and 32896 becomes 128.
        for (int64_t i = 0; i < n; ++i) p[i] = b[i] / 257.0f;
    } else {
        std::memcpy(p.data(), image.planes[c], sizeof(float) * n);
    }
    return p;
}

}  // namespace orvo::test
