#pragma once

#include <string>

namespace window_core {

// What a long run working now offers its session: the folder a file step
// waits on (UTF-8; empty for the long part, which reads a file it has open)
// and a way to ask it to stop.
class StoppableRun {
public:
    virtual std::string waitsOn() const = 0;
    virtual void requestStop() = 0;

protected:
    ~StoppableRun() = default;
};

// What a session asks of the window's presenter. Texts are UTF-8.
class SessionWindow {
public:
    // Runs the removal command, the wait cursor up meanwhile; lets the
    // command's failure through.
    virtual void runCommand() = 0;
    // Shows the general failure report; the program ends after it.
    virtual void reportFailureAndEnd(const std::string& report) = 0;
    // Closes the window now that no run works.
    virtual void closeWindow() = 0;
    // A question with Да and Нет; true for Да.
    virtual bool confirm(const std::string& question) = 0;
    // Ends the program at once, around a thread that waits on a folder.
    virtual void endAtOnce() = 0;

protected:
    ~SessionWindow() = default;
};

// A window's presses of "УДАЛЕНИЕ", one at a time, and what a close of the
// window means meanwhile. The failure report is the one place where a run's
// failure is caught, and nothing crosses the window's event loop. A close
// during a run stops the run and closes the window once it has ended, never
// in the middle of a write; during a step that waits on a folder that may
// never answer, it may end the program at once, as the user confirms.
class RunSession {
public:
    explicit RunSession(SessionWindow& window) : window_(window) {}
    RunSession(const RunSession&) = delete;
    RunSession& operator=(const RunSession&) = delete;

    // The button's Click.
    void press();
    // A close of the window: true when it may close now; otherwise it closes
    // when the run has ended.
    bool closeAsked();
    bool running() const noexcept { return running_; }

    // The long run working now, if any (window_core::CurrentRun sets it).
    StoppableRun* current = nullptr;

private:
    SessionWindow& window_;
    bool running_ = false;
    bool closeWhenRunEnds_ = false;
};

}  // namespace window_core
