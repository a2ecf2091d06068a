#pragma once

#include <QCompleter>

class QFileSystemModel;
class QLineEdit;

namespace window {

// Completes file and folder names in a path field from the file system:
// names relative to the folder the program works in, and absolute paths.
//
// The file system model lists folders on its own thread. It is told neither
// to watch them nor to resolve links, and it is never asked for a path (its
// index(QString) looks each folder up on the caller's thread): the folders
// the typed text passes through are requested row by row, and the offer is
// refreshed as each arrives. A slow or dead mount delays the list, never the
// window.
class PathCompleter : public QCompleter {
public:
    explicit PathCompleter(QLineEdit* field);

    QStringList splitPath(const QString& path) const override;
    QString pathFromIndex(const QModelIndex& index) const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void typed(const QString& text);
    void requestFoldersOf(const QString& text);
    void folderArrived();

    QLineEdit* field_;
    QFileSystemModel* files_;
    bool matchNothing_ = false;  // set while Undo or Redo edits the field
    QString typed_;  // the text as the user last typed it; offers are for that text only
};

}  // namespace window
