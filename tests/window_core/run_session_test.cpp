// One window's run session without a display: one run at a time, the failure
// report as the one catch, and what a close means before, during and after a
// run, a step that waits on a folder included.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "removal/run_failure.h"
#include "window_core/run_session.h"

namespace {

using window_core::RunSession;

struct FakeRun final : window_core::StoppableRun {
    std::string folder;
    int stops = 0;
    std::string waitsOn() const override { return folder; }
    void requestStop() override { ++stops; }
};

// Records what the session asked of it, in order.
class FakeWindow final : public window_core::SessionWindow {
public:
    std::function<void()> command = [] {};
    bool answer = false;
    std::vector<std::string> calls;

    void runCommand() override {
        calls.push_back("run");
        command();
    }
    void reportFailureAndEnd(const std::string& report) override { calls.push_back("report: " + report); }
    void closeWindow() override { calls.push_back("close"); }
    bool confirm(const std::string& question) override {
        calls.push_back("ask: " + question);
        return answer;
    }
    void endAtOnce() override { calls.push_back("end"); }
};

TEST(RunSession, OneRunAtATime) {
    FakeWindow window;
    RunSession session(window);
    window.command = [&] {
        EXPECT_TRUE(session.running());
        session.press();  // a second press while the first runs
    };
    session.press();
    EXPECT_EQ(window.calls, std::vector<std::string>{"run"});
    EXPECT_FALSE(session.running());
}

TEST(RunSession, AFailureIsReportedOnceAndTheWindowNotClosedBesides) {
    FakeWindow window;
    RunSession session(window);
    window.command = [&] {
        EXPECT_FALSE(session.closeAsked());
        throw removal::sourceNotFound("ddd.txt");
    };
    session.press();
    ASSERT_EQ(window.calls.size(), 2u);
    EXPECT_EQ(window.calls[1].rfind("report: ", 0), 0u) << window.calls[1];
    EXPECT_FALSE(session.running());
}

TEST(RunSession, AnUnforeseenFailureIsReportedToo) {
    FakeWindow window;
    RunSession session(window);
    window.command = [] { throw std::runtime_error("что-то сломалось"); };
    session.press();
    ASSERT_EQ(window.calls.size(), 2u);
    EXPECT_NE(window.calls[1].find("что-то сломалось"), std::string::npos) << window.calls[1];
}

struct CloseCase {
    const char* name;
    bool runWorking;                 // a long run is current when the close comes
    const char* waitsOn;             // the folder its step waits on; "" for the long part
    bool answer;                     // to the question, if one comes
    std::vector<std::string> calls;  // after "run"
    int stops;
};

class RunSessionClose : public ::testing::TestWithParam<CloseCase> {};

TEST_P(RunSessionClose, StopsTheRunAndClosesOnceItEnds) {
    const CloseCase& c = GetParam();
    FakeWindow window;
    RunSession session(window);
    FakeRun run;
    run.folder = c.waitsOn;
    window.answer = c.answer;
    bool closedAtOnce = true;
    window.command = [&] {
        if (c.runWorking) session.current = &run;
        closedAtOnce = session.closeAsked();
        session.current = nullptr;
    };
    session.press();
    EXPECT_FALSE(closedAtOnce);
    std::vector<std::string> expected{"run"};
    expected.insert(expected.end(), c.calls.begin(), c.calls.end());
    EXPECT_EQ(window.calls, expected);
    EXPECT_EQ(run.stops, c.stops);
}

const std::string question =
    "ask: Папка «/mnt/share» не отвечает. Закрыть программу, не дожидаясь её? Исходный и итоговый файлы "
    "останутся как были.";

INSTANTIATE_TEST_SUITE_P(
    DuringARun, RunSessionClose,
    ::testing::Values(CloseCase{"BetweenSteps", false, "", false, {"close"}, 0},
                      CloseCase{"DuringTheLongPart", true, "", false, {"close"}, 1},
                      CloseCase{"DuringAWaitingStepYes", true, "/mnt/share", true, {question, "end", "close"}, 1},
                      CloseCase{"DuringAWaitingStepNo", true, "/mnt/share", false, {question, "close"}, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RunSession, AnIdleWindowClosesAtOnce) {
    FakeWindow window;
    RunSession session(window);
    EXPECT_TRUE(session.closeAsked());
    session.press();
    EXPECT_EQ(window.calls, std::vector<std::string>{"run"});  // no close left over
}

}  // namespace
