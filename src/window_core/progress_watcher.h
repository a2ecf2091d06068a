#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

#include "texts/progress_texts.h"

namespace window_core {

using Clock = std::chrono::steady_clock;

// When the progress dialog of a long run comes up, and the clock that says
// so; tests replace both.
struct LongRunTiming {
    std::function<Clock::time_point()> now = [] { return Clock::now(); };
    std::chrono::milliseconds dialogDelay{1000};  // short runs look as they always did
    std::chrono::milliseconds lookEvery{50};      // how often the window looks how far the run is
};

// What the progress dialog shows at one look.
struct ProgressReading {
    std::uint64_t bytesConsumed = 0;
    std::uint64_t sourceSize = 0;
    std::string paceText;  // UTF-8; empty until the pace is known
};

// Watches one long run from the window's thread: the window looks every
// `lookEvery` and tells what the run has read; the watcher says when the
// dialog is due and what it shows. Keeps `timing` by reference: the window
// that owns it outlives the run.
class ProgressWatcher {
public:
    explicit ProgressWatcher(const LongRunTiming& timing) : timing_(timing) {}

    // The run starts now.
    void start();
    // Notes what the run has read by now; true once the dialog is due.
    bool look(std::uint64_t bytesConsumed);
    ProgressReading reading(std::uint64_t bytesConsumed, std::uint64_t sourceSize) const;

private:
    const LongRunTiming& timing_;
    Clock::time_point started_{};
    texts::ReadingPace pace_;
};

}  // namespace window_core
