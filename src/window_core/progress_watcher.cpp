/*
 * Times a long run: start marks its beginning, each look feeds the reading pace and says whether
 * the dialog delay has passed, and reading builds the dialog's figures.
 */
#include "window_core/progress_watcher.h"

#include <optional>

namespace window_core {

void ProgressWatcher::start() { started_ = timing_.now(); }

bool ProgressWatcher::look(std::uint64_t bytesConsumed) {
    const Clock::time_point now = timing_.now();
    pace_.note(now, bytesConsumed);
    // With the default 1000 ms delay, a look at 999 ms gives false and one at 1000 ms gives true.
    return now - started_ >= timing_.dialogDelay;
}

ProgressReading ProgressWatcher::reading(std::uint64_t bytesConsumed, std::uint64_t sourceSize) const {
    ProgressReading shown{bytesConsumed, sourceSize, {}};
    const std::optional<double> rate = pace_.bytesPerSecond();
    // A file that grew while it was read has nothing left.
    if (rate && sourceSize > 0)
        shown.paceText = texts::paceText(*rate, sourceSize > bytesConsumed ? sourceSize - bytesConsumed : 0);
    return shown;
}

}  // namespace window_core
