#include "window_win32/wait_cursor.h"

#include <windows.h>

namespace window_win32 {

namespace {

// SetCursor changes the pointer at once, even while the thread is busy and
// no WM_SETCURSOR comes; the next one puts each window's own cursor back.
void showWaitCursor(bool wait) { ::SetCursor(::LoadCursorW(nullptr, wait ? IDC_WAIT : IDC_ARROW)); }

}  // namespace

WaitCursor::WaitCursor() : window_core::WaitCursor(showWaitCursor) {}

}  // namespace window_win32
