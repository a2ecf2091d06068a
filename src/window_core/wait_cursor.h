#pragma once

#include <functional>

namespace window_core {

// Shows the wait cursor for as long as it lives, on every way out. A message
// box suspends it, so that the user never answers under an hourglass. The
// toolkit's `show` puts the wait cursor up (true) or the ordinary one back
// (false); it is called only when that changes.
class WaitCursor {
public:
    explicit WaitCursor(std::function<void(bool wait)> show);
    ~WaitCursor();
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

    void suspend();
    void resume();
    bool shown() const noexcept { return shown_; }

private:
    std::function<void(bool)> show_;
    bool shown_ = false;
};

// Suspends a wait cursor, if there is one and it is shown, for its own
// lifetime. One suspended already (the progress dialog has taken its place)
// stays so afterwards.
class WaitCursorPause {
public:
    explicit WaitCursorPause(WaitCursor* cursor) : cursor_(cursor != nullptr && cursor->shown() ? cursor : nullptr) {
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

}  // namespace window_core
