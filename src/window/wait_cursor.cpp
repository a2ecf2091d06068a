#include "window/wait_cursor.h"

#include <QCursor>
#include <QGuiApplication>

namespace window {

WaitCursor::WaitCursor() { resume(); }

WaitCursor::~WaitCursor() { suspend(); }

void WaitCursor::suspend() {
    if (!shown_) return;
    QGuiApplication::restoreOverrideCursor();
    shown_ = false;
}

void WaitCursor::resume() {
    if (shown_) return;
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    shown_ = true;
}

WaitCursorCover::WaitCursorCover(QWidget& window) : QWidget(&window) {
    setObjectName(QStringLiteral("waitCursorCover"));
    setCursor(Qt::WaitCursor);
    setGeometry(window.rect());
    show();
    raise();
}

}  // namespace window
