#pragma once

class QLineEdit;

namespace window {

// What a path field names, which decides how a file is chosen for it.
enum class PathRole { Source, Result };

// Gives a path field the desktop's ways of naming a file: dropping one on
// it, and completion of file and folder names as the user types.
void installPathField(QLineEdit* field, PathRole role);

}  // namespace window
