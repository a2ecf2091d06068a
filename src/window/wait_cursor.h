#pragma once

#include <QWidget>

namespace window {

// Shows the wait cursor for as long as it lives, on every way out. A message
// box suspends it, so that the user never answers under an hourglass.
class WaitCursor {
public:
    WaitCursor();
    ~WaitCursor();
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

    void suspend();
    void resume();

private:
    bool shown_ = false;
};

// Suspends a wait cursor, if there is one, for its own lifetime.
class WaitCursorPause {
public:
    explicit WaitCursorPause(WaitCursor* cursor) : cursor_(cursor) {
        if (cursor_) cursor_->suspend();
    }
    ~WaitCursorPause() {
        if (cursor_) cursor_->resume();
    }
    WaitCursorPause(const WaitCursorPause&) = delete;
    WaitCursorPause& operator=(const WaitCursorPause&) = delete;

private:
    WaitCursor* cursor_;
};

// The wait cursor over one window only, for while a dialog of its own, which
// the user is to point at, stands in front of it: a bare widget laid over the
// window's whole client area, controls and all.
class WaitCursorCover : public QWidget {
public:
    explicit WaitCursorCover(QWidget& window);
};

}  // namespace window
