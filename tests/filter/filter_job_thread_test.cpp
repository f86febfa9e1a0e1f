/*
 * Runs filter jobs on their own threads: set the fields, start, wait, then read the result. Kinds
 * without work must still finish normally.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "filter/filter_job_thread.h"
#include "filter/noise_parameters.h"
#include "runtime/memory_stack.h"
#include "runtime/spin_sync.h"

namespace orvo {
namespace {

TEST(FilterJobThreadTest, UnknownKindsRunNothing) {
    for (int32_t kind : {0, 4, 6, 8, 9, 42}) {
        FilterJobThread job(kind);
        // A preset result shows that such a job leaves the field alone.
        job.result = 77;
        job.start();
        EXPECT_TRUE(job.wait());
        EXPECT_EQ(job.result, 77) << kind;
    }
}

// Plane-analysis jobs, paced by a semaphore as the profile build runs them: each measures
// its plane, reports 1 and gives its slot back.
TEST(FilterJobThreadTest, PlaneAnalysisJobsReleaseTheirSlots) {
    const int64_t w = 64, h = 64;
    std::vector<float> plane(static_cast<size_t>(w * h));
    // The fixed seed makes the plane repeatable; its top byte over 16 adds 0 to 15.9375 to 128.
    uint32_t s = 0x12345u;
    for (float& v : plane) {
        s = s * 1664525u + 1013904223u;
        v = 128.0f + static_cast<float>(s >> 24) / 16.0f;
    }
    SpinSemaphore semaphore(2);
    NoiseParameters results[3];
    // The jobs overlap in time, so each gets its own stack and result.
    GrowingMemoryStack stacks[3];
    std::vector<std::unique_ptr<FilterJobThread>> jobs;
    for (int i = 0; i < 3; ++i) {
        // Two slots serve three jobs: the third acquire waits until a running job releases its
        // slot.
        acquireSlot(semaphore);
        auto job = std::make_unique<FilterJobThread>(kJobAnalyzePlane);
        job->plane = plane.data();
        job->width = w;
        job->height = h;
        job->parameters = &results[i];
        job->bandCount = 2;
        job->setSelector = 0;
        job->stack = &stacks[i];
        job->semaphore = &semaphore;
        job->start();
        jobs.push_back(std::move(job));
    }
    for (auto& job : jobs) {
        ASSERT_TRUE(job->wait());
        EXPECT_EQ(job->result, 1);
    }
    // The count is of slots taken, so 0 means that all were returned.
    EXPECT_EQ(semaphore.count, 0);
    for (const NoiseParameters& r : results) {
        EXPECT_GT(r.bandMeanRms[0], 0.0f);
        EXPECT_EQ(r.bandMeanRms[0], results[0].bandMeanRms[0]);
    }
}

}  // namespace
}  // namespace orvo
