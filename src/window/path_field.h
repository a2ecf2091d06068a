#pragma once

#include "window/path_chooser.h"

class QLineEdit;
class QString;

namespace window {

// Gives a path field the desktop's ways of naming a file: dropping one on
// it, completion of file and folder names as the user types, and a file
// dialog from its context menu.
void installPathField(QLineEdit* field, PathRole role);

// Puts a path that the program found (a drop, the file dialog's choice) in
// the field as its whole text. Undo brings the old text back; completion
// stays closed, since nobody typed it.
void putPathInField(QLineEdit* field, const QString& path);

}  // namespace window
