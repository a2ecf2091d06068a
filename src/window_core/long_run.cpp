/*
 * Runs work on a worker thread while the window's thread waits in the port's event loop, looking
 * at the shared progress at each tick. The watcher decides when the dialog first appears, and each
 * later look refreshes it. A failure from the work is carried back as an exception_ptr and
 * rethrown only after the dialog is down.
 */
#include "window_core/long_run.h"

#include <atomic>
#include <exception>
#include <thread>
#include <utility>

#include "window_core/worker_thread.h"

namespace window_core {

LongRun::LongRun(WindowPort& port, WaitCursor* cursor, const LongRunTiming& timing, std::string sourceName,
                 std::string waitsOn)
    : port_(port),
      cursor_(cursor),
      timing_(timing),
      sourceName_(std::move(sourceName)),
      waitsOn_(std::move(waitsOn)),
      watcher_(timing) {}

LongRun::~LongRun() { takeDialogDown(); }

void LongRun::run(const std::function<void(removal::RunProgress&)>& work) {
    watcher_.start();
    std::exception_ptr failure;
    std::atomic<bool> finished{false};
    {
        // The returned jthread joins at the end of this block, so failure and finished, which the
        // worker writes by reference, are still alive.
        const std::jthread worker = startOrRunHere([&] {
            try {
                work(progress_);
            } catch (...) {
                failure = std::current_exception();
            }
            // The release pairs with the acquire in the finished check, so failure is seen once
            // finished reads true.
            finished.store(true, std::memory_order_release);
            // Now rather than at the next look.
            port_.wakeWindowsThread();
        });
        port_.waitForRun(
            timing_.lookEvery, [this] { look(); }, [&] { return finished.load(std::memory_order_acquire); });
    }
    takeDialogDown();
    if (failure) std::rethrow_exception(failure);
}

void LongRun::requestStop() {
    progress_.askToStop();
    if (dialogShown_) port_.showStopping();
}

void LongRun::look() {
    if (watcher_.look(progress_.bytesConsumed()) && !dialogShown_)
        showDialog();
    else if (dialogShown_)
        port_.showProgress(watcher_.reading(progress_.bytesConsumed(), progress_.sourceSize()));
}

void LongRun::showDialog() {
    // The dialog takes the wait cursor's place: over the window only.
    if (cursor_ != nullptr) cursor_->suspend();
    dialogShown_ = true;
    port_.openProgress(sourceName_, waitsOn_, watcher_.reading(progress_.bytesConsumed(), progress_.sourceSize()));
    // A stop asked before the dialog appeared still shows as stopping.
    if (progress_.stopAsked()) port_.showStopping();
}

void LongRun::takeDialogDown() {
    if (!dialogShown_) return;
    dialogShown_ = false;
    port_.closeProgress();
    if (cursor_ != nullptr) cursor_->resume();
}

}  // namespace window_core
