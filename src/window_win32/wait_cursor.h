#pragma once

namespace window_win32 {

// The wait cursor over the main window for as long as it lives. The window
// asks shown() whenever Windows asks it for a cursor; a message box suspends
// it, so that the user never answers under an hourglass. Windows gives each
// window its own cursor, so a dialog in front keeps the ordinary arrow.
class WaitCursor {
public:
    WaitCursor();
    ~WaitCursor();
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

    void suspend();
    void resume();
    bool shown() const noexcept { return shown_; }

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

}  // namespace window_win32
