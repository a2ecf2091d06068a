#include "window_win32/wait_cursor.h"

#include <windows.h>

namespace window_win32 {

WaitCursor::WaitCursor() { resume(); }

WaitCursor::~WaitCursor() { suspend(); }

// SetCursor changes the pointer at once, even while the thread is busy and
// no WM_SETCURSOR comes; the next one puts each window's own cursor back.
void WaitCursor::suspend() {
    if (!shown_) return;
    shown_ = false;
    ::SetCursor(::LoadCursorW(nullptr, IDC_ARROW));
}

void WaitCursor::resume() {
    if (shown_) return;
    shown_ = true;
    ::SetCursor(::LoadCursorW(nullptr, IDC_WAIT));
}

}  // namespace window_win32
