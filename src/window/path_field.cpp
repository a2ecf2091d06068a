#include "window/path_field.h"

#include <QLineEdit>

#include "window/path_completer.h"
#include "window/path_drop.h"

namespace window {

void installPathField(QLineEdit* field, PathRole role) {
    new PathDropFilter(field);
    new PathCompleter(field);
    new PathChooser(field, role);
}

}  // namespace window
