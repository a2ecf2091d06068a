#pragma once

#include <QWidget>

namespace window {

// The wait cursor over the whole application (Qt's override cursor), or
// the ordinary one back.
void showWaitCursor(bool wait);

// The wait cursor over one window only, for while a dialog of its own, which
// the user is to point at, stands in front of it: a bare widget laid over the
// window's whole client area, controls and all.
class WaitCursorCover : public QWidget {
public:
    explicit WaitCursorCover(QWidget& window);
};

}  // namespace window
