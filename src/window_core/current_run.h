#pragma once

namespace window_core {

// Points the window at its long run while the run works, and away from it
// on every way out, so that closing the window meanwhile can stop that run
// and never one that has ended.
template <class Run>
class CurrentRun {
public:
    CurrentRun(Run*& slot, Run& run) : slot_(slot) { slot_ = &run; }
    ~CurrentRun() { slot_ = nullptr; }
    CurrentRun(const CurrentRun&) = delete;
    CurrentRun& operator=(const CurrentRun&) = delete;

private:
    Run*& slot_;
};

}  // namespace window_core
