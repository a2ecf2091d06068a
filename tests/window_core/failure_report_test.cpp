// The failure report's text for each kind of failure that can end a run,
// and the window's pointer at its long run on every way out.
#include <gtest/gtest.h>

#include <exception>
#include <new>
#include <stdexcept>
#include <string>

#include "removal/run_failure.h"
#include "window_core/current_run.h"
#include "window_core/failure_report.h"

namespace {

using window_core::failureReportText;

// Checks failureReportText on exception pointers. A removal::RunFailure gives its kind's title, a
// full stop, a blank line and its description. Anything else gives "Непредвиденный сбой."
// followed, for a std::exception, by a blank line and its what(). It also checks the closing
// notice's text, and that CurrentRun points the given pointer at the run only while it lives,
// including when an exception leaves its scope.
TEST(FailureReport, RunFailureGivesItsKindThenItsDescription) {
    const removal::RunFailure failure = removal::sourceNotFound("ddd.txt");
    EXPECT_EQ(failureReportText(std::make_exception_ptr(failure)),
              std::string(removal::failureKindTitle(failure.kind())) + ".\n\n" + failure.what());
}

struct UnforeseenCase {
    const char* name;
    std::exception_ptr failure;
    std::string expected;
};

class FailureReportUnforeseen : public testing::TestWithParam<UnforeseenCase> {};

TEST_P(FailureReportUnforeseen, SaysWhatItCan) {
    EXPECT_EQ(failureReportText(GetParam().failure), GetParam().expected);
}

// The last two cases cover a thrown int, which carries no description, and an empty exception_ptr;
// both give the bare title alone.
INSTANTIATE_TEST_SUITE_P(
    Kinds, FailureReportUnforeseen,
    testing::Values(UnforeseenCase{"Exception", std::make_exception_ptr(std::runtime_error("сбой памяти")),
                                   "Непредвиденный сбой.\n\nсбой памяти"},
                    UnforeseenCase{"BadAlloc", std::make_exception_ptr(std::bad_alloc()),
                                   std::string("Непредвиденный сбой.\n\n") + std::bad_alloc().what()},
                    UnforeseenCase{"NotAnException", std::make_exception_ptr(42), "Непредвиденный сбой."},
                    UnforeseenCase{"Nothing", std::exception_ptr(), "Непредвиденный сбой."}),
    [](const testing::TestParamInfo<UnforeseenCase>& info) { return std::string(info.param.name); });

TEST(FailureReport, ClosingNoticeFollowsTheText) {
    EXPECT_STREQ(window_core::programWillCloseText, "\n\nПрограмма будет закрыта.");
}

struct SomeRun {};

TEST(CurrentRun, PointsAtTheRunWhileItWorksAndAwayOnEveryWayOut) {
    SomeRun* current = nullptr;
    SomeRun run;
    {
        const window_core::CurrentRun pointing(current, run);
        EXPECT_EQ(current, &run);
    }
    EXPECT_EQ(current, nullptr);
    // The throw unwinds this scope, so pointing's destructor runs before the catch block checks
    // the pointer.
    try {
        const window_core::CurrentRun pointing(current, run);
        throw std::runtime_error("the run failed");
    } catch (const std::runtime_error&) {
        EXPECT_EQ(current, nullptr);
    }
}

}  // namespace
