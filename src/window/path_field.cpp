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

void putPathInField(QLineEdit* field, const QString& path) {
    // The text box offers completion after every edit through its commands,
    // except in a read-only box: read-only for the moment, this edit is not
    // offered. (Taking the completer away would delete it.)
    const bool readOnly = field->isReadOnly();
    field->setReadOnly(true);
    // Through the editing commands, so that Undo brings the old text back.
    field->selectAll();
    field->insert(path);
    field->setReadOnly(readOnly);
    field->setFocus(Qt::OtherFocusReason);
}

}  // namespace window
