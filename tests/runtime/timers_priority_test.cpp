/*
 * Exercises timing, priority and folder helpers against the real clock, process, thread and
 * environment rather than mocks. The priority tests therefore undo their changes before they end,
 * and the folder test works under guards that put the environment variables back. Expected values
 * for conversions use fixed tick counts, so they do not depend on the machine.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "platform/os_priority.h"
#include "runtime/atomics.h"
#include "runtime/priority.h"
#include "runtime/system_folders.h"
#include "runtime/timers.h"

namespace orvo {
namespace {

TEST(Timers, ElapsedTimesTruncateAndNeedAFrequency) {
    uint64_t start = 1;
    EXPECT_TRUE(timerNow(start));
    EXPECT_NE(start, 0u);
    EXPECT_GE(elapsedUs(start), 0);
    EXPECT_EQ(elapsedBetween(start, start, 1e6, 1000000000), 0);
    // 1999999 ticks at 1000000000 per second are 1.999999 ms; the result drops the fraction and
    // does not round to 2.
    EXPECT_EQ(elapsedBetween(0, 1999999, 1e3, 1000000000), 1);
    EXPECT_EQ(elapsedBetween(0, 1999, 1e6, 1000000000), 1);
    // A zero frequency must give 0 instead of a division by zero.
    EXPECT_EQ(elapsedBetween(5, 10, 1e3, 0), 0);
    uint64_t v = 0;
    EXPECT_EQ(readPerformanceCounter(v), &v);
    EXPECT_GE(v, start);
}

TEST(Priorities, NestedClassRaiseRestoresAtTheLastRestore) {
    os::PriorityClass before = os::processPriorityClass();
    restorePriorityClass();  // without a raise: nothing
    EXPECT_EQ(os::processPriorityClass(), before);
    EXPECT_EQ(priorityClassNesting(), 0);
    raisePriorityClass();
    // Two raises need two restores: the class stays High after the first restore below.
    raisePriorityClass();
    EXPECT_EQ(os::processPriorityClass(), os::PriorityClass::High);
    restorePriorityClass();
    EXPECT_EQ(os::processPriorityClass(), os::PriorityClass::High);
    restorePriorityClass();
    EXPECT_EQ(os::processPriorityClass(), before);
}

TEST(Priorities, ThreadBoostIsScopedAndCapped) {
    uint32_t self = currentThreadId();
    PriorityBoost off;
    boostThreadPriority(off, false);
    EXPECT_EQ(off.changed, 0);

    PriorityBoost boost;
    boostThreadPriority(boost, true);
    EXPECT_EQ(boost.changed, 1);
    EXPECT_EQ(os::threadPriority(self), os::kThreadPriorityAboveNormal);
    restoreThreadPriority(boost);
    EXPECT_EQ(os::threadPriority(self), os::kThreadPriorityNormal);
    restoreThreadPriority(boost);  // once only
    EXPECT_EQ(os::threadPriority(self), os::kThreadPriorityNormal);

    // Starts above the level a boost would set, so the boost must leave it alone and report no
    // change.
    os::setThreadPriority(self, os::kThreadPriorityHighest);
    PriorityBoost capped;
    boostThreadPriority(capped, true);
    EXPECT_EQ(capped.changed, 0);
    EXPECT_EQ(os::threadPriority(self), os::kThreadPriorityHighest);
    os::setThreadPriority(self, os::kThreadPriorityNormal);
}

class ScopedEnv {
public:
    explicit ScopedEnv(const char* name) : name_(name) {
        // Copies the text, because later setenv calls can invalidate the getenv pointer. An unset
        // variable leaves saved_ empty, which differs from a variable set to "".
        if (const char* v = std::getenv(name)) saved_ = v;
    }
    ~ScopedEnv() {
        if (saved_)
            setenv(name_, saved_->c_str(), 1);
        else
            unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> saved_;
};

TEST(SystemFolders, ProfileAndTempFallbacks) {
    // The guards must exist before the first setenv, or they would save the test's values.
    ScopedEnv a("USERPROFILE"), b("HOME"), c("TMPDIR");
    setenv("USERPROFILE", "/p", 1);
    setenv("HOME", "/h", 1);
    EXPECT_EQ(userProfileDir(), "/p");
    unsetenv("USERPROFILE");
    EXPECT_EQ(userProfileDir(), "/h");
    unsetenv("HOME");
    EXPECT_EQ(userProfileDir(), ".");
    unsetenv("TMPDIR");
    EXPECT_EQ(tempDir(), "/tmp");
    setenv("TMPDIR", "/var/t", 1);
    EXPECT_EQ(tempDir(), "/var/t");
    EXPECT_EQ(joinPath("/a/", "b"), "/a/b");
    EXPECT_EQ(joinPath("/a", "b"), "/a/b");
}

}  // namespace
}  // namespace orvo
