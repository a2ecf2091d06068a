#pragma once

#include <QWidget>

#include "window_core/wait_cursor.h"

namespace window {

// The wait cursor as Qt's override cursor, for as long as it lives; a
// message box suspends it (WaitCursorPause).
class WaitCursor : public window_core::WaitCursor {
public:
    WaitCursor();
};

using window_core::WaitCursorPause;

// The wait cursor over one window only, for while a dialog of its own, which
// the user is to point at, stands in front of it: a bare widget laid over the
// window's whole client area, controls and all.
class WaitCursorCover : public QWidget {
public:
    explicit WaitCursorCover(QWidget& window);
};

}  // namespace window
