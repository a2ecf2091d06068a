#pragma once

#include "window/path_chooser.h"

class QLineEdit;

namespace window {

// Gives a path field the desktop's ways of naming a file: dropping one on
// it, completion of file and folder names as the user types, and a file
// dialog from its context menu.
void installPathField(QLineEdit* field, PathRole role);

}  // namespace window
