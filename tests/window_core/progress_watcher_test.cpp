// How a long run is watched, on a clock the test sets: when the dialog is
// due, and what it shows as the run reads.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>

#include "window_core/progress_watcher.h"

namespace {

using namespace std::chrono_literals;
using window_core::Clock;
using window_core::LongRunTiming;
using window_core::ProgressWatcher;

constexpr std::uint64_t megabyte = 1024 * 1024;

class ProgressWatcherTest : public testing::Test {
protected:
    ProgressWatcherTest() {
        timing.now = [this] { return now; };
        watcher.start();
    }
    // Moves the clock on and looks, as the window's timer does.
    bool lookAt(Clock::duration sinceStart, std::uint64_t bytes) {
        now = Clock::time_point{} + sinceStart;
        return watcher.look(bytes);
    }

    Clock::time_point now{};
    LongRunTiming timing;
    ProgressWatcher watcher{timing};
};

TEST_F(ProgressWatcherTest, DialogIsDueOnlyOnceTheDelayHasPassed) {
    EXPECT_FALSE(lookAt(0ms, 0));
    EXPECT_FALSE(lookAt(999ms, megabyte));
    EXPECT_TRUE(lookAt(1000ms, megabyte));
    EXPECT_TRUE(lookAt(5s, 2 * megabyte));
}

TEST_F(ProgressWatcherTest, DelayIsTheTimingsOwn) {
    timing.dialogDelay = 0ms;
    watcher.start();
    EXPECT_TRUE(lookAt(0ms, 0));
}

TEST_F(ProgressWatcherTest, DefaultsAreOneSecondAndFiftyMilliseconds) {
    const LongRunTiming defaults;
    EXPECT_EQ(defaults.dialogDelay, 1000ms);
    EXPECT_EQ(defaults.lookEvery, 50ms);
    const Clock::time_point before = Clock::now();
    EXPECT_GE(defaults.now(), before);
}

TEST_F(ProgressWatcherTest, NoPaceUntilReadingIsSteady) {
    lookAt(0s, megabyte);
    lookAt(1s, 2 * megabyte);
    const auto early = watcher.reading(2 * megabyte, 10 * megabyte);
    EXPECT_EQ(early.bytesConsumed, 2 * megabyte);
    EXPECT_EQ(early.sourceSize, 10 * megabyte);
    EXPECT_EQ(early.paceText, "");
    lookAt(2s, 3 * megabyte);
    EXPECT_EQ(watcher.reading(3 * megabyte, 10 * megabyte).paceText, "1,0 МБ/с, осталось около 7 с");
}

// The pace once it is known, for sources of every kind of size.
struct PaceCase {
    std::uint64_t consumed;
    std::uint64_t size;
    std::string expected;
};

class ProgressWatcherPace : public ProgressWatcherTest, public testing::WithParamInterface<PaceCase> {};

TEST_P(ProgressWatcherPace, ShowsPaceAndTimeLeft) {
    // A steady megabyte a second.
    for (int second = 0; second <= 3; ++second) lookAt(std::chrono::seconds(second), (second + 1) * megabyte);
    EXPECT_EQ(watcher.reading(GetParam().consumed, GetParam().size).paceText, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Sizes, ProgressWatcherPace,
                         testing::Values(PaceCase{4 * megabyte, 84 * megabyte, "1,0 МБ/с, осталось около 1 мин 20 с"},
                                         // Read to the end: no time left to tell.
                                         PaceCase{4 * megabyte, 4 * megabyte, "1,0 МБ/с"},
                                         // A file that grew while it was read counts as read in full.
                                         PaceCase{5 * megabyte, 4 * megabyte, "1,0 МБ/с"},
                                         // A size not known (yet): no pace at all.
                                         PaceCase{4 * megabyte, 0, ""}));

}  // namespace
