// The window's pointer at its long run, on every way out of the run.
#include "window_core/current_run.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

struct SomeRun {};

TEST(CurrentRun, PointsAtTheRunWhileItWorksAndAwayOnEveryWayOut) {
    SomeRun* current = nullptr;
    SomeRun run;
    {
        const window_core::CurrentRun pointing(current, run);
        EXPECT_EQ(current, &run);
    }
    EXPECT_EQ(current, nullptr);
    try {
        const window_core::CurrentRun pointing(current, run);
        throw std::runtime_error("the run failed");
    } catch (const std::runtime_error&) {
        EXPECT_EQ(current, nullptr);
    }
}

}  // namespace
