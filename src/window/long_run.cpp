#include "window/long_run.h"

#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <atomic>
#include <exception>
#include <thread>

#include "window/run_progress_dialog.h"
#include "window/wait_cursor.h"
#include "window_core/worker_thread.h"

namespace window {

namespace {

bool isUserInput(QEvent::Type type) {
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::InputMethod:
    case QEvent::ContextMenu:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
        return true;
    default:
        return false;
    }
}

// While it lives, a window and its controls take no user input: a second run
// can't start and the fields can't change. Painting goes on. Once the
// progress dialog is up, a click on the window (which activates it) gives
// the dialog its place back, and Escape pressed there still cancels.
class InputBlock : public QObject {
public:
    InputBlock(QWidget& window, std::function<QWidget*()> dialog) : window_(window), dialog_(std::move(dialog)) {
        QCoreApplication::instance()->installEventFilter(this);
    }
    ~InputBlock() override { QCoreApplication::instance()->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!watched->isWidgetType() || static_cast<QWidget*>(watched)->window() != &window_) return false;
        if (QWidget* dialog = dialog_()) {
            if (event->type() == QEvent::WindowActivate && watched == &window_) {
                QPointer<QWidget> shown(dialog);
                QTimer::singleShot(0, dialog, [shown] {
                    if (!shown) return;
                    shown->raise();
                    shown->activateWindow();
                });
            }
            if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
                QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                QCoreApplication::sendEvent(dialog, &escape);
            }
        }
        return isUserInput(event->type());
    }

private:
    QWidget& window_;
    std::function<QWidget*()> dialog_;
};

}  // namespace

LongRun::LongRun(QWidget& window, WaitCursor* waitCursor, const LongRunTiming& timing, const QString& sourceName,
                 const QString& waitsOn)
    : window_(window),
      waitCursor_(waitCursor),
      timing_(timing),
      watcher_(timing),
      sourceName_(sourceName),
      waitsOn_(waitsOn) {}

LongRun::~LongRun() { takeDialogDown(); }

void LongRun::run(const std::function<void(removal::RunProgress&)>& work) {
    InputBlock inputBlock(window_, [this]() -> QWidget* { return dialog_.data(); });
    watcher_.start();
    QTimer lookTimer;
    connect(&lookTimer, &QTimer::timeout, this, &LongRun::look);
    lookTimer.start(timing_.lookEvery);

    std::exception_ptr failure;
    std::atomic<bool> finished{false};
    {
        const std::jthread worker = window_core::startOrRunHere([&] {
            try {
                work(progress_);
            } catch (...) {
                failure = std::current_exception();
            }
            finished.store(true, std::memory_order_release);
            // Wakes the window's thread now rather than at its next look.
            QMetaObject::invokeMethod(this, [] {}, Qt::QueuedConnection);
        });
        // Not an event loop's exec(): this goes on even after the application
        // has been asked to quit, so that nothing ends in the middle of a write.
        while (!finished.load(std::memory_order_acquire))
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    takeDialogDown();
    if (failure) std::rethrow_exception(failure);
}

void LongRun::requestStop() {
    progress_.askToStop();
    if (dialog_) dialog_->reject();
}

void LongRun::look() {
    if (watcher_.look(progress_.bytesConsumed()) && !dialog_) showDialog();
    if (dialog_) showProgress();
}

void LongRun::showProgress() {
    const window_core::ProgressReading shown = watcher_.reading(progress_.bytesConsumed(), progress_.sourceSize());
    dialog_->showRead(shown.bytesConsumed, shown.sourceSize, QString::fromStdString(shown.paceText));
}

void LongRun::showDialog() {
    // The dialog takes the wait cursor's place: over the window only.
    if (waitCursor_) waitCursor_->suspend();
    cover_ = new WaitCursorCover(window_);
    dialog_ = new RunProgressDialog(&window_, sourceName_, waitsOn_);
    connect(dialog_, &RunProgressDialog::stopRequested, this, &LongRun::requestStop);
    if (progress_.stopAsked()) dialog_->reject();
    showProgress();
    dialog_->show();
    dialog_->activateWindow();
}

void LongRun::takeDialogDown() {
    if (!dialog_) return;
    delete dialog_;
    delete cover_;
    if (waitCursor_) waitCursor_->resume();
}

}  // namespace window
