/*
 * Runs a piece of work through window_core::startOrRunHere while the window's thread waits in a
 * message loop of its own, so the window keeps painting but drops input aimed at it. A
 * thread-local pointer lets the thread timer's callback reach the run in progress, which it saves
 * and restores around nested runs. On each tick the watcher decides whether the progress dialog
 * comes up, and an open dialog is refreshed. The dialog is taken down when the run ends or the
 * object goes, and the work's exception is rethrown on the window's thread.
 */
#include "window_win32/long_run.h"

#include <exception>
#include <stdexcept>
#include <thread>

#include "window_core/worker_thread.h"
#include "window_win32/text.h"
#include "window_win32/message_pump.h"
#include "window_win32/run_progress_dialog.h"

namespace window_win32 {

namespace {

// A timer with no window is called back without any context, so lookNow finds its run here.
thread_local LongRun* currentRun = nullptr;

bool isClientInput(UINT message) {
    return (message >= WM_KEYFIRST && message <= WM_KEYLAST) || (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) ||
           message == WM_DROPFILES;
}

// Closes a handle on every way out.
struct EventHandle {
    // Manual reset: once the worker sets it, every later wait sees it signalled.
    HANDLE handle = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    ~EventHandle() {
        if (handle != nullptr) ::CloseHandle(handle);
    }
};

}  // namespace

LongRun::LongRun(HWND window, std::wstring sourceName, const LongRunTiming& timing, std::string waitsOn)
    : window_(window),
      sourceName_(std::move(sourceName)),
      waitsOn_(std::move(waitsOn)),
      timing_(timing),
      watcher_(timing) {}

LongRun::~LongRun() { takeDialogDown(); }

// Keys, clicks and drops meant for the window or its controls; its frame
// still moves and closes it.
bool LongRun::blocked(const MSG& message) const {
    // Thread messages (no window) and other top-level windows, such as the progress dialog, still
    // get through.
    return message.hwnd != nullptr && isClientInput(message.message) && ::GetAncestor(message.hwnd, GA_ROOT) == window_;
}

void LongRun::run(const std::function<void(removal::RunProgress&)>& work) {
    EventHandle finished;
    if (finished.handle == nullptr) throw std::runtime_error("no event for the run's end");
    watcher_.start();
    // Kept so that a run started from inside another run's loop hands the timer back to the outer
    // one.
    LongRun* const outer = currentRun;
    currentRun = this;
    const UINT_PTR timer = ::SetTimer(nullptr, 0, static_cast<UINT>(timing_.lookEvery.count()), &LongRun::lookNow);

    std::exception_ptr failure;
    bool quit = false;
    int quitStatus = 0;
    {
        // The jthread joins at the end of this block, so `failure` is fully written before it is
        // read below.
        const std::jthread worker = window_core::startOrRunHere([&] {
            try {
                work(progress_);
            } catch (...) {
                failure = std::current_exception();
            }
            ::SetEvent(finished.handle);
        });
        // Not the ordinary loop: this one goes on past WM_QUIT, so that
        // nothing ends in the middle of a write; the quit is passed on after.
        while (::MsgWaitForMultipleObjectsEx(1, &finished.handle, INFINITE, QS_ALLINPUT, MWMO_INPUTAVAILABLE) !=
               WAIT_OBJECT_0) {
            MSG message{};
            while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
                if (message.message == WM_QUIT) {
                    quit = true;
                    // Only the last WM_QUIT's status is kept, and it is posted again after the
                    // run.
                    quitStatus = static_cast<int>(message.wParam);
                } else if (!blocked(message)) {
                    dispatch(message);
                }
            }
        }
    }
    ::KillTimer(nullptr, timer);
    currentRun = outer;
    // Before the quit and the rethrow, so the main window is active again when either is handled.
    takeDialogDown();
    if (quit) ::PostQuitMessage(quitStatus);
    if (failure) std::rethrow_exception(failure);
}

void LongRun::requestStop() {
    progress_.askToStop();
    if (dialog_) dialog_->reject();
}

void CALLBACK LongRun::lookNow(HWND, UINT, UINT_PTR, DWORD) {
    if (currentRun != nullptr) currentRun->look();
}

void LongRun::look() {
    // The dialog is created at most once; after that, each tick only refreshes it.
    if (watcher_.look(progress_.bytesConsumed()) && !dialog_) showDialog();
    if (dialog_) showProgress();
}

void LongRun::showProgress() {
    const window_core::ProgressReading shown = watcher_.reading(progress_.bytesConsumed(), progress_.sourceSize());
    dialog_->showRead(shown.bytesConsumed, shown.sourceSize, widen(shown.paceText));
}

void LongRun::showDialog() {
    dialog_ = std::make_unique<RunProgressDialog>(window_, sourceName_, waitsOn_, [this] { progress_.askToStop(); });
    // A stop asked before the dialog existed shows in it at once.
    if (progress_.stopAsked()) dialog_->reject();
    showProgress();
}

void LongRun::takeDialogDown() {
    if (!dialog_) return;
    // The main window gets the activation back, and its focus with it.
    const bool wasActive = ::GetActiveWindow() == dialog_->handle();
    dialog_.reset();
    if (wasActive) ::SetActiveWindow(window_);
}

}  // namespace window_win32
