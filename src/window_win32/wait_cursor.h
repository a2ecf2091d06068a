#pragma once

#include "window_core/wait_cursor.h"

namespace window_win32 {

// The wait cursor over the main window for as long as it lives. The window
// asks shown() whenever Windows asks it for a cursor; a message box suspends
// it (WaitCursorPause), so that the user never answers under an hourglass.
// Windows gives each window its own cursor, so a dialog in front keeps the
// ordinary arrow.
class WaitCursor : public window_core::WaitCursor {
public:
    WaitCursor();
};

using window_core::WaitCursorPause;

}  // namespace window_win32
