/*
 * Shows the wait cursor either across the whole application, through Qt's override cursor, or over
 * one window, through a child widget that covers it.
 */
#include "window/wait_cursor.h"

#include <QCursor>
#include <QGuiApplication>

namespace window {

void showWaitCursor(bool wait) {
    if (wait)
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QGuiApplication::restoreOverrideCursor();
}

WaitCursorCover::WaitCursorCover(QWidget& window) : QWidget(&window) {
    setObjectName(QStringLiteral("waitCursorCover"));
    setCursor(Qt::WaitCursor);
    setGeometry(window.rect());
    show();
    // Raised above the window's controls, so the cursor shows over them too.
    raise();
}

}  // namespace window
