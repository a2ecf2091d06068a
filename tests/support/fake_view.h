#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "removal/removal_command.h"

namespace testing_support {

// A window stand-in: fields and check box set by the test, every message
// recorded in order, questions answered from a queue (No when it runs dry,
// so that a forgotten answer never overwrites anything).
class FakeView : public removal::RemovalView {
public:
    std::string texts[2] = {"ddd.txt", "ddd_new.txt"};  // the source's, then the result's
    removal::OverwriteRule overwrite = removal::OverwriteRule::Ask;
    std::deque<removal::Answer> answers;
    // Runs when a question is asked, before it is answered.
    std::function<void()> onQuestion;

    // How many times the run may tell its progress before the view asks it
    // to stop; -1: never asked to stop.
    int stopAfterBlocks = -1;
    // Runs each time the run tells its progress.
    std::function<void()> onBlockRead;

    // The file steps run so far; the user asks to stop during the one with
    // this number (from 1); 0: never.
    int fileSteps = 0;
    std::vector<std::string> stepFolders;  // what each file step waits on
    int stopDuringFileStep = 0;
    // Runs inside each file step, with its number.
    std::function<void(int step)> duringFileStep;

    // "info: <text>" or "ask: <text>", in the order shown.
    std::vector<std::string> messages;
    // The messages with "step" for each file step, in order.
    std::vector<std::string> timeline;
    std::vector<std::uint64_t> bytesConsumedSeen;

    std::string pathText(removal::PathRole role) const override {
        return texts[role == removal::PathRole::Source ? 0 : 1];
    }
    std::string pathCaption(removal::PathRole role) const override {
        return role == removal::PathRole::Source ? "Исходный файл :" : "Итоговый файл :";
    }
    removal::OverwriteRule overwriteWithoutAsking() const override { return overwrite; }
    void showInfo(const std::string& text) override {
        messages.push_back("info: " + text);
        timeline.push_back(messages.back());
    }
    removal::Answer askYesNo(const std::string& text) override {
        messages.push_back("ask: " + text);
        timeline.push_back(messages.back());
        if (onQuestion) onQuestion();
        if (answers.empty()) return removal::Answer::No;
        const removal::Answer answer = answers.front();
        answers.pop_front();
        return answer;
    }
    bool runFileStep(const std::function<void()>& step, const std::string& folder) override {
        const int number = ++fileSteps;
        timeline.push_back("step");
        stepFolders.push_back(folder);
        if (duringFileStep) duringFileStep(number);
        step();
        return number != stopDuringFileStep;
    }
    void runLong(const std::function<void(removal::RunProgress&)>& work) override {
        struct Watcher : removal::RunProgress {
            FakeView& view;
            explicit Watcher(FakeView& owner) : view(owner) {}
            bool blockRead(std::uint64_t bytesConsumed, std::uint64_t) override {
                view.bytesConsumedSeen.push_back(bytesConsumed);
                if (view.onBlockRead) view.onBlockRead();
                return view.stopAfterBlocks < 0 || static_cast<int>(view.bytesConsumedSeen.size()) < view.stopAfterBlocks;
            }
        } watcher(*this);
        work(watcher);
    }
};

}  // namespace testing_support
