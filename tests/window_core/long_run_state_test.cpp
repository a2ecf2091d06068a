// The long run's shared state and the wait cursor's logic, without a toolkit.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "window_core/shared_progress.h"
#include "window_core/wait_cursor.h"

namespace {

using window_core::SharedProgress;
using window_core::WaitCursor;
using window_core::WaitCursorPause;

TEST(SharedProgress, KeepsTheLastBlockAndGoesOnUntilAskedToStop) {
    SharedProgress progress;
    EXPECT_EQ(progress.bytesConsumed(), 0u);
    EXPECT_EQ(progress.sourceSize(), 0u);
    EXPECT_TRUE(progress.blockRead(4096, 10000));
    EXPECT_TRUE(progress.blockRead(8192, 10000));
    EXPECT_EQ(progress.bytesConsumed(), 8192u);
    EXPECT_EQ(progress.sourceSize(), 10000u);
    EXPECT_FALSE(progress.stopAsked());
    progress.askToStop();
    EXPECT_TRUE(progress.stopAsked());
    // The block that comes after the stop is still told, and told to stop.
    EXPECT_FALSE(progress.blockRead(12288, 10000));
    EXPECT_EQ(progress.bytesConsumed(), 12288u);
}

// Records what the toolkit was told: true for the wait cursor, false for the
// ordinary one.
class WaitCursorTest : public testing::Test {
protected:
    std::vector<bool> shown;
    std::function<void(bool)> recorder() {
        return [this](bool wait) { shown.push_back(wait); };
    }
};

TEST_F(WaitCursorTest, UpWhileItLivesAndBackOnEveryWayOut) {
    {
        WaitCursor cursor(recorder());
        EXPECT_TRUE(cursor.shown());
        EXPECT_EQ(shown, std::vector<bool>{true});
    }
    EXPECT_EQ(shown, (std::vector<bool>{true, false}));
    try {
        WaitCursor cursor(recorder());
        throw 1;
    } catch (int) {}
    EXPECT_EQ(shown, (std::vector<bool>{true, false, true, false}));
}

// Suspending or resuming twice tells the toolkit once: the toolkit's own
// cursor stack (Qt's override cursor) must stay balanced.
TEST_F(WaitCursorTest, TellsTheToolkitOnlyOfChanges) {
    {
        WaitCursor cursor(recorder());
        cursor.resume();
        cursor.suspend();
        cursor.suspend();
        EXPECT_FALSE(cursor.shown());
        cursor.resume();
        cursor.resume();
    }
    EXPECT_EQ(shown, (std::vector<bool>{true, false, true, false}));
}

TEST_F(WaitCursorTest, PauseLetsTheUserAnswerUnderTheArrow) {
    WaitCursor cursor(recorder());
    {
        WaitCursorPause pause(&cursor);
        EXPECT_FALSE(cursor.shown());
    }
    EXPECT_TRUE(cursor.shown());
    EXPECT_EQ(shown, (std::vector<bool>{true, false, true}));
}

// A question while the progress dialog has taken the wait cursor's place
// (a close during a hung step) leaves the arrow there afterwards.
TEST_F(WaitCursorTest, PauseOfASuspendedCursorLeavesItSuspended) {
    WaitCursor cursor(recorder());
    cursor.suspend();
    {
        WaitCursorPause pause(&cursor);
        EXPECT_FALSE(cursor.shown());
    }
    EXPECT_FALSE(cursor.shown());
    EXPECT_EQ(shown, (std::vector<bool>{true, false}));
}

}  // namespace
