#pragma once

#include <QObject>

#include <filesystem>
#include <functional>
#include <vector>

#include "removal/removal_command.h"
#include "window_core/window_port.h"

class QAction;
class QLineEdit;

namespace window {

// The entry that a path field's context menu gains.

// Adds "Выбрать файл…" to a path field's context menu, and Ctrl+O in the
// field; either calls `choose`, which decides where the dialog opens.
class PathChooser : public QObject {
public:
    PathChooser(QLineEdit* field, std::function<void()> choose);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* field_;
    QAction* choose_;
};

// The folders Qt's own file dialog remembers from earlier openings, in the
// settings every Qt program shares: its last folder, its history and its
// places. It looks at each as it opens, on the window's thread.
std::vector<std::filesystem::path> rememberedFolders();

// The desktop's file dialog for a path field, opened where `start` says: an
// open dialog for the source; a save dialog for the result, which asks
// nothing about overwriting (the removal asks); both for text files or all
// files. The chosen path replaces the field's text. The start's silent
// folders are left out of what Qt's own dialog remembers for this opening
// (its places come back afterwards).
void openFileDialog(QLineEdit* field, removal::PathRole role, const window_core::FileDialogStart& start);

}  // namespace window
