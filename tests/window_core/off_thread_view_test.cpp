// A window's long part and file steps go the same way off the window's
// thread: both reach runOffTheWindowsThread, a stop asked for there is the
// step's answer, and a failure comes through.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "window_core/off_thread_view.h"

namespace {

class CountingView final : public window_core::OffThreadView {
public:
    std::string pathText(removal::PathRole) const override { return {}; }
    std::string pathCaption(removal::PathRole) const override { return {}; }
    removal::OverwriteRule overwriteWithoutAsking() const override { return removal::OverwriteRule::Ask; }
    void showInfo(const std::string&) override {}
    removal::Answer askYesNo(const std::string&) override { return removal::Answer::No; }

    int runs = 0;
    bool stopAsked = false;
    std::vector<std::string> waitedOn;

private:
    bool runOffTheWindowsThread(const std::function<void(removal::RunProgress&)>& work,
                                const std::string& waitsOn) override {
        ++runs;
        waitedOn.push_back(waitsOn);
        removal::UnwatchedProgress progress;
        work(progress);
        return !stopAsked;
    }
};

TEST(OffThreadView, LongPartAndFileStepsBothGoOffTheWindowsThread) {
    CountingView view;
    bool stepRan = false;
    EXPECT_TRUE(view.runFileStep([&] { stepRan = true; }, "/mnt/share"));
    EXPECT_TRUE(stepRan);
    bool workRan = false;
    view.runLong([&](removal::RunProgress&) { workRan = true; });
    EXPECT_TRUE(workRan);
    EXPECT_EQ(view.runs, 2);
    // The step names the folder it waits on; the long part reads a file it has open.
    EXPECT_EQ(view.waitedOn, (std::vector<std::string>{"/mnt/share", ""}));
}

TEST(OffThreadView, StopAskedDuringAStepIsItsAnswer) {
    CountingView view;
    view.stopAsked = true;
    EXPECT_FALSE(view.runFileStep([] {}, "/mnt/share"));
}

TEST(OffThreadView, FailureOfAStepComesThrough) {
    CountingView view;
    EXPECT_THROW(view.runFileStep([] { throw std::runtime_error("dead mount"); }, "/mnt/share"), std::runtime_error);
    EXPECT_THROW(view.runLong([](removal::RunProgress&) { throw std::runtime_error("dead mount"); }),
                 std::runtime_error);
}

}  // namespace
