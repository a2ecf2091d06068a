#pragma once

#include <functional>
#include <string>

#include "removal/filter/run_progress.h"
#include "window_core/progress_watcher.h"
#include "window_core/run_session.h"
#include "window_core/shared_progress.h"
#include "window_core/wait_cursor.h"
#include "window_core/window_port.h"

namespace window_core {

// One file step or the long part of a removal, run on a thread of its own
// while the window's thread goes on handling events, so that the desktop
// never calls the window "not responding" (a slow or dead share can hold any
// file step). Once it has lasted a while, the progress dialog shows how far
// it is and lets the user stop it; it takes the wait cursor's place, which
// then stands over the window only.
class LongRun final : public StoppableRun {
public:
    // `sourceName`: the source as typed, without its folder, for the dialog.
    // `waitsOn`: the folder a file step waits on, empty for the long part.
    // `timing` outlives the run; `cursor` may be null.
    LongRun(WindowPort& port, WaitCursor* cursor, const LongRunTiming& timing, std::string sourceName,
            std::string waitsOn);
    ~LongRun();
    LongRun(const LongRun&) = delete;
    LongRun& operator=(const LongRun&) = delete;

    // Returns once `work` has returned; its exception, if any, comes out
    // here, on the window's thread.
    void run(const std::function<void(removal::RunProgress&)>& work);

    // Asks the work to stop at its next line boundary.
    void requestStop() override;
    bool stopAsked() const noexcept { return progress_.stopAsked(); }
    std::string waitsOn() const override { return waitsOn_; }

private:
    void look();
    void showDialog();
    void takeDialogDown();

    WindowPort& port_;
    WaitCursor* cursor_;
    const LongRunTiming& timing_;
    std::string sourceName_;
    std::string waitsOn_;
    SharedProgress progress_;
    ProgressWatcher watcher_;
    bool dialogShown_ = false;
};

}  // namespace window_core
