#pragma once

#include <QObject>
#include <QPointer>

#include <chrono>
#include <cstdint>
#include <functional>

#include "removal/filter/run_progress.h"
#include "window_core/progress_watcher.h"
#include "window_core/run_session.h"
#include "window_core/shared_progress.h"

class QWidget;

namespace window {

class RunProgressDialog;
class WaitCursor;
class WaitCursorCover;

using window_core::LongRunTiming;

using window_core::SharedProgress;

// The long part of a removal, run on a thread of its own while the window's
// thread goes on painting and answering the desktop. Meanwhile the window
// takes no input; once the run has lasted a while, a modal progress dialog
// shows how far it is and lets the user stop it, and the wait cursor stays
// over the window only. Nothing of the window is touched from the other
// thread.
class LongRun : public QObject, public window_core::StoppableRun {
    Q_OBJECT

public:
    // `sourceName`: the source's file name, for the dialog; `waitsOn`: the
    // folder a file step waits on, empty for the long part.
    LongRun(QWidget& window, WaitCursor* waitCursor, const LongRunTiming& timing, const QString& sourceName,
            const QString& waitsOn = {});
    ~LongRun() override;

    // Returns once `work` has returned; its exception, if any, comes out
    // here, on the window's thread.
    void run(const std::function<void(removal::RunProgress&)>& work);

    // Asks the work to stop at its next line boundary.
    void requestStop() override;
    bool stopAsked() const noexcept { return progress_.stopAsked(); }
    // The folder a file step waits on; empty for the long part.
    std::string waitsOn() const override { return waitsOn_.toStdString(); }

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
    QString waitsOn_;
    QPointer<RunProgressDialog> dialog_;
    QPointer<WaitCursorCover> cover_;
};

}  // namespace window
