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
//
// Not watching, the model never learns of a file made after it listed its
// folder (an export saved meanwhile by another program). Whenever the field
// has got the focus back (the user may have been elsewhere), the next typing
// lists the folders anew, in a new model: the old one is let go once it has
// nothing left to list, and kept while a listing of it still waits on a
// mount that doesn't answer (its thread can't be waited for).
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
    QFileSystemModel* newModel();
    void renewModel();

    QLineEdit* field_;
    QObject* models_;  // holds the models
    QFileSystemModel* files_ = nullptr;
    bool stale_ = false;         // the listings may be older than the folders' last change
    int waiting_ = 0;            // listings asked of the model and not arrived yet
    bool matchNothing_ = false;  // set while Undo or Redo edits the field
    QString typed_;  // the text as the user last typed it; offers are for that text only
};

}  // namespace window
