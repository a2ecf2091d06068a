#pragma once

#include <windows.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "removal/filter/run_progress.h"
#include "window_core/progress_watcher.h"
#include "window_core/run_session.h"
#include "window_core/shared_progress.h"

namespace window_win32 {

class RunProgressDialog;
class WaitCursor;

using window_core::LongRunTiming;

using window_core::SharedProgress;

// A removal's file steps and its long part, each run on a thread of its own
// while the window's thread goes on painting and answering Windows, so that
// Windows never calls the window "not responding" (a slow or dead network
// share can hold any file step). Meanwhile the window takes no input but to
// its frame (it can be moved, and closing it stops the run); once a step has
// lasted a second, the progress dialog shows how far it is and lets the user
// stop it. Nothing of the window is touched from the other thread.
class LongRun : public window_core::StoppableRun {
public:
    // `sourceName`: the source as typed, without its folder, for the dialog.
    // `timing` outlives the run. `waitsOn`: the folder a file step waits on
    // (UTF-8), empty for the long part.
    LongRun(HWND window, std::wstring sourceName, const LongRunTiming& timing, std::string waitsOn = {});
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
    static void CALLBACK lookNow(HWND, UINT, UINT_PTR, DWORD);
    void look();
    void showDialog();
    void showProgress();
    void takeDialogDown();
    bool blocked(const MSG& message) const;

    HWND window_;
    std::wstring sourceName_;
    std::string waitsOn_;
    const LongRunTiming& timing_;
    window_core::ProgressWatcher watcher_;
    SharedProgress progress_;
    std::unique_ptr<RunProgressDialog> dialog_;
};

}  // namespace window_win32
