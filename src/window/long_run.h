#pragma once

#include <QObject>
#include <QPointer>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>

#include "removal/filter/run_progress.h"
#include "progress_texts/progress_texts.h"

class QWidget;

namespace window {

class RunProgressDialog;
class WaitCursor;
class WaitCursorCover;

// When the progress dialog of a long run comes up, and the clock that says
// so; tests replace both.
struct LongRunTiming {
    std::function<std::chrono::steady_clock::time_point()> now = [] { return std::chrono::steady_clock::now(); };
    std::chrono::milliseconds dialogDelay{1000};  // short runs look as they always did
    std::chrono::milliseconds lookEvery{50};      // how often the window looks how far the run is
};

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
    std::chrono::steady_clock::time_point started_;
    SharedProgress progress_;
    progress::ReadingPace pace_;
    QString sourceName_;
    QPointer<RunProgressDialog> dialog_;
    QPointer<WaitCursorCover> cover_;
};

}  // namespace window
