#include "window/run_loop.h"

#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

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
    case QEvent::TabletRelease: return true;
    default: return false;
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

void waitWhileRunning(QWidget& window, const std::function<QWidget*()>& dialog, std::chrono::milliseconds lookEvery,
                      const std::function<void()>& look, const std::function<bool()>& finished) {
    const InputBlock inputBlock(window, dialog);
    QTimer lookTimer;
    QObject::connect(&lookTimer, &QTimer::timeout, look);
    lookTimer.start(lookEvery);
    // Not an event loop's exec(): this goes on even after the application
    // has been asked to quit.
    while (!finished()) QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

}  // namespace window
