#pragma once

#include <QObject>

class QAction;
class QLineEdit;

namespace window {

// What a path field names, which decides how a file is chosen for it.
enum class PathRole { Source, Result };

// The entry that a path field's context menu gains.
inline const char* const chooseFileEntry = "Выбрать файл…";

// Adds "Выбрать файл…" to a path field's context menu, and Ctrl+O in the
// field. It opens the desktop's file dialog in the folder of the field's
// path, the field's file name selected: an open dialog for the source; a
// save dialog for the result, which asks nothing about overwriting (the
// removal asks); both for text files or all files. The chosen path replaces
// the field's text.
class PathChooser : public QObject {
public:
    PathChooser(QLineEdit* field, PathRole role);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void choose();

    QLineEdit* field_;
    PathRole role_;
    QAction* choose_;
};

}  // namespace window
