#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "window_core/presenter.h"
#include "window_core/window_port.h"

namespace window_core_tests {

// A window without a toolkit: what the presenter has it show is recorded in
// order, as "info: …", "ask: …", "failure: …", "cursor: wait" and
// "cursor: arrow", "dialog: open <source> | <folder>", "dialog: stopping",
// "dialog: close", "file dialog: …", "close", "end after failure" and
// "end at once". Questions are answered from a queue (Нет when it runs dry,
// so that a forgotten answer overwrites nothing).
class FakePort : public window_core::WindowPort {
public:
    std::string paths[2] = {"ddd.txt", "ddd_new.txt"};  // the source's, then the result's
    window_core::BoxState box = window_core::BoxState::Clear;
    std::deque<bool> answers;
    std::vector<std::string> shown;
    std::vector<window_core::ProgressReading> readings;  // every reading the dialog showed
    window_core::FileDialogStart fileDialog;
    std::vector<std::filesystem::path> remembered;  // the file dialog's remembered folders
    bool dialogOpen = false;
    bool waitCursor = false;
    int turns = 0;  // of the window's thread, during runs

    // Steps a test takes on the window's thread while a run works, each once
    // its condition holds, in order.
    void then(std::function<bool()> ready, std::function<void()> act) {
        steps_.emplace_back(std::move(ready), std::move(act));
    }
    bool scriptDone() const { return next_ == steps_.size(); }
    // Runs when a message or question comes up, before it is answered.
    std::function<void(const std::string& text)> onMessage;

    std::string fieldPath(removal::PathRole role) const override { return paths[index(role)]; }
    std::string fieldCaption(removal::PathRole role) const override {
        return role == removal::PathRole::Source ? "Исходный файл :" : "Итоговый файл :";
    }
    window_core::BoxState boxState() const override { return box; }

    void showInfo(const std::string& text) override { message("info: " + text); }
    bool askYesNo(const std::string& question) override {
        message("ask: " + question);
        if (answers.empty()) return false;
        const bool answer = answers.front();
        answers.pop_front();
        return answer;
    }
    void showFailure(const std::string& report) override { message("failure: " + report); }

    void showWaitCursor(bool wait) override {
        waitCursor = wait;
        shown.push_back(wait ? "cursor: wait" : "cursor: arrow");
    }

    void openProgress(const std::string& sourceName, const std::string& waitsOn,
                      const window_core::ProgressReading& reading) override {
        dialogOpen = true;
        shown.push_back("dialog: open " + sourceName + " | " + waitsOn);
        readings.push_back(reading);
    }
    void showProgress(const window_core::ProgressReading& reading) override { readings.push_back(reading); }
    void showStopping() override { shown.push_back("dialog: stopping"); }
    void closeProgress() override {
        dialogOpen = false;
        shown.push_back("dialog: close");
    }

    std::vector<std::filesystem::path> rememberedFolders() const override { return remembered; }
    void chooseFile(removal::PathRole role, const window_core::FileDialogStart& start) override {
        fileDialog = start;
        shown.push_back(std::string("file dialog: ") + (role == removal::PathRole::Source ? "source" : "result"));
    }

    // A turn of the window's thread: a look, then the script's next step.
    // Between turns it waits for a wake or a millisecond, whichever comes
    // first; only the order of turns matters, never their pace.
    void waitForRun(std::chrono::milliseconds, const std::function<void()>& look,
                    const std::function<bool()>& finished) override {
        while (!finished()) {
            ++turns;
            look();
            if (next_ < steps_.size() && steps_[next_].first()) steps_[next_++].second();
            std::unique_lock lock(wakeMutex_);
            woken_.wait_for(lock, std::chrono::milliseconds(1), [this] { return wakes_ > 0; });
            wakes_ = 0;
        }
    }
    void wakeWindowsThread() override {
        std::lock_guard lock(wakeMutex_);
        ++wakes_;
        woken_.notify_all();
    }

    void closeWindow() override { shown.push_back("close"); }
    void endAfterFailure() override { shown.push_back("end after failure"); }
    // The real one never returns; this one does, and the run goes on.
    void endAtOnce() override { shown.push_back("end at once"); }

    // The messages alone, in order.
    std::vector<std::string> messages() const {
        std::vector<std::string> only;
        for (const std::string& entry : shown) {
            if (entry.starts_with("info: ") || entry.starts_with("ask: ") || entry.starts_with("failure: "))
                only.push_back(entry);
        }
        return only;
    }

private:
    static std::size_t index(removal::PathRole role) { return role == removal::PathRole::Source ? 0 : 1; }
    void message(const std::string& entry) {
        // The user never answers under the wait cursor.
        shown.push_back(waitCursor ? "(under the wait cursor) " + entry : entry);
        if (onMessage) onMessage(entry);
    }

    std::vector<std::pair<std::function<bool()>, std::function<void()>>> steps_;
    std::size_t next_ = 0;
    std::mutex wakeMutex_;
    std::condition_variable woken_;
    int wakes_ = 0;
};

}  // namespace window_core_tests
