#pragma once

#include <QObject>
#include <QPointer>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>

#include "removal/filter/run_progress.h"
#include "window_core/progress_watcher.h"

class QWidget;

namespace window {

class RunProgressDialog;
class WaitCursor;
class WaitCursorCover;

using window_core::LongRunTiming;

// What the run tells, shared between the thread that runs it and the window's.
class SharedProgress final : public removal::RunProgress {
public:
    bool blockRead(std::uint64_t bytesConsumed, std::uint64_t sourceSize) override;
    std::uint64_t bytesConsumed() const noexcept { return bytesConsumed_.load(std::memory_order_relaxed); }
    std::uint64_t sourceSize() const noexcept { return sourceSize_.load(std::memory_order_relaxed); }
    void askToStop() noexcept { stop_.store(true, std::memory_order_relaxed); }
    bool stopAsked() const noexcept { return stop_.load(std::memory_order_relaxed); }

private:
    std::atomic<std::uint64_t> bytesConsumed_{0};
    std::atomic<std::uint64_t> sourceSize_{0};
    std::atomic<bool> stop_{false};
};

// The long part of a removal, run on a thread of its own while the window's
// thread goes on painting and answering the desktop. Meanwhile the window
// takes no input; once the run has lasted a while, a modal progress dialog
// shows how far it is and lets the user stop it, and the wait cursor stays
// over the window only. Nothing of the window is touched from the other
// thread.
class LongRun : public QObject {
    Q_OBJECT

public:
    // `sourceName`: the source's file name, for the dialog.
    LongRun(QWidget& window, WaitCursor* waitCursor, const LongRunTiming& timing, const QString& sourceName);
    ~LongRun() override;

    // Returns once `work` has returned; its exception, if any, comes out
    // here, on the window's thread.
    void run(const std::function<void(removal::RunProgress&)>& work);

    // Asks the work to stop at its next line boundary.
    void requestStop();
    bool stopAsked() const noexcept { return progress_.stopAsked(); }

private:
    void look();
    void showDialog();
    void showProgress();
    void takeDialogDown();

    QWidget& window_;
    WaitCursor* waitCursor_;
    const LongRunTiming& timing_;
    SharedProgress progress_;
    window_core::ProgressWatcher watcher_;
    QString sourceName_;
    QPointer<RunProgressDialog> dialog_;
    QPointer<WaitCursorCover> cover_;
};

}  // namespace window
