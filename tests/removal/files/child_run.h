#pragma once

// A filter run in a process of its own (the run_once tool): to kill it at a
// system call, stop it midway, pause it between steps, or run it as an
// ordinary user.

#include <filesystem>
#include <string>
#include <sys/types.h>
#include <utility>
#include <vector>

namespace removal_tests {

struct ChildOptions {
    std::vector<std::string> arguments;  // after SOURCE and RESULT
    std::vector<std::pair<std::string, std::string>> environment;
    bool callShim = false;  // preload the shim that kills or stops at a call
    std::string user;       // run as this user (the test must be root)
};

class ChildRun {
public:
    ChildRun(const std::filesystem::path& source, const std::filesystem::path& result, const ChildOptions& options);
    ~ChildRun();
    ChildRun(const ChildRun&) = delete;
    ChildRun& operator=(const ChildRun&) = delete;

    // Waits until the run says it paused; false when it ended instead.
    bool waitForPause();
    void resume();
    // At a pause where the run may be stopped: asks it to stop, as Отмена does.
    void stopAtPause();
    // Waits until the run ends or stops (the shim's stop).
    void wait();
    void continueStopped();
    // Kills it at once (SIGKILL), wherever it is; run as another user, only
    // once a pause has told the run's own process.
    void kill();

    bool succeeded() const { return exited_ && code_ == 0; }
    bool failed() const { return exited_ && code_ == 1; }
    // Stopped by stopAtPause(): with the result as it was, or holding lines.
    bool stoppedUntouched() const { return exited_ && code_ == 3; }
    bool stoppedHoldingLines() const { return exited_ && code_ == 4; }
    // Memory ran out (run_once's --memory-headroom).
    bool outOfMemory() const { return exited_ && code_ == 5; }
    bool killed() const { return killed_; }
    bool stopped() const { return stopped_; }
    std::string errors() const;

private:
    pid_t pid_ = -1;
    pid_t runPid_ = -1;  // the run's own process, as its pause told (runuser's child)
    int input_ = -1;
    int output_ = -1;
    std::filesystem::path errorsFile_;
    bool exited_ = false;
    bool killed_ = false;
    bool stopped_ = false;
    int code_ = -1;
};

// Whether the run_once tool and the shim are at hand (the unprivileged
// suite runs from a copy of the test binary alone).
bool childRunsPossible();
// The ordinary user that permission tests run as, made if missing; empty
// when that can't be done (not root, no useradd).
std::string ordinaryUser();
// Runs a shell command quietly; true when it succeeded.
bool shell(const std::string& command);

}  // namespace removal_tests
