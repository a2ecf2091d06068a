#include "window/path_completer.h"

#include <QAbstractItemView>
#include <QAbstractFileIconProvider>
#include <QDir>
#include <QFileSystemModel>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>

#include <algorithm>

namespace window {

namespace {

// The working folder with one slash at its end, "/" included.
QString workingFolderPrefix() {
    QString folder = QDir::currentPath();
    if (!folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
    return folder;
}

// The model asks for each listed entry's icon and type name on the window's
// thread, and the usual provider looks at the file for them (its MIME type).
// This one doesn't: without an icon the model shows the folder or file icon,
// and the type name comes from the kind, both from what the listing thread
// found.
class KindIconProvider : public QAbstractFileIconProvider {
public:
    QIcon icon(const QFileInfo& /*info*/) const override { return {}; }
    QString type(const QFileInfo& info) const override {
        return info.isDir() ? QStringLiteral("Folder") : QStringLiteral("File");  // known from the listing
    }
};

// "~/" names the home folder in a run; so it does here.
bool startsAtHome(const QString& path) { return path.startsWith(QLatin1String("~/")); }

}  // namespace

PathCompleter::PathCompleter(QLineEdit* field) : QCompleter(field), field_(field), models_(new QObject(this)) {
    files_ = newModel();
    setModel(files_);
    setCompletionMode(QCompleter::PopupCompletion);
    // Two offers make a popup that ends across the result field, the lower
    // part of that field's text showing beneath it; three rows' height
    // covers the field whole.
    const int rowHeight = std::max(popup()->fontMetrics().height(), popup()->iconSize().height()) + 4;
    popup()->setMinimumHeight(3 * rowHeight + 2 * popup()->frameWidth());
    field->setCompleter(this);

    connect(field, &QLineEdit::textEdited, this, &PathCompleter::typed);
    field->installEventFilter(this);
}

QFileSystemModel* PathCompleter::newModel() {
    // Not the completer's child: it would delete a model it is given
    // instead, waiting for the model's thread.
    auto* files = new QFileSystemModel(models_);
    files->setOptions(QFileSystemModel::DontWatchForChanges | QFileSystemModel::DontResolveSymlinks);
    static KindIconProvider icons;
    files->setIconProvider(&icons);
    // The whole tree, without looking at any folder yet.
    files->setRootPath(QString());
    connect(files, &QFileSystemModel::directoryLoaded, this, [this, files] {
        if (files != files_) return;
        waiting_ = std::max(0, waiting_ - 1);
        folderArrived();
    });
    // The tree's top ("/") comes without directoryLoaded.
    connect(files, &QFileSystemModel::rowsInserted, this, [this, files](const QModelIndex& parent) {
        if (files == files_ && !parent.isValid()) folderArrived();
    });
    return files;
}

void PathCompleter::renewModel() {
    QFileSystemModel* old = files_;
    files_ = newModel();
    setModel(files_);
    // Its thread ends with it; one that still waits on a folder is left to
    // its call, and the model to the completer.
    if (waiting_ == 0) old->deleteLater();
    waiting_ = 0;
}

// The model knows absolute paths only: a relative one is taken in the
// working folder, as the removal will take it.
QStringList PathCompleter::splitPath(const QString& path) const {
    if (matchNothing_) return {QStringLiteral("/"), QString(QChar(0))};                    // no name holds a NUL
    if (startsAtHome(path)) return QCompleter::splitPath(QDir::homePath() + path.mid(1));  // as the removal takes it
    if (path.isEmpty() || !QDir::isRelativePath(path)) return QCompleter::splitPath(path);
    return QCompleter::splitPath(workingFolderPrefix() + path);
}

// What was typed relative stays relative.
QString PathCompleter::pathFromIndex(const QModelIndex& index) const {
    QString path = QCompleter::pathFromIndex(index);
    if (startsAtHome(completionPrefix())) {
        const QString home = QDir::homePath();
        if (path.startsWith(home + QLatin1Char('/'))) return QLatin1Char('~') + path.mid(home.size());
        return path;
    }
    if (!QDir::isRelativePath(completionPrefix())) return path;
    const QString folder = workingFolderPrefix();
    return path.startsWith(folder) ? path.mid(folder.size()) : QDir::current().relativeFilePath(path);
}

// Undo and Redo bring back a text, they don't type one: no offer for it.
// (The completer's own filter sees the keys only while its popup is up.)
bool PathCompleter::eventFilter(QObject* watched, QEvent* event) {
    // Back from elsewhere, where a file may have been made (not from the
    // list of offers, which is this field's own).
    if (watched == field_ && event->type() == QEvent::FocusIn &&
        static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason)
        stale_ = true;
    if (watched == field_ && event->type() == QEvent::KeyPress && !field_->isReadOnly()) {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool undo = key->matches(QKeySequence::Undo);
        if (undo || key->matches(QKeySequence::Redo)) {
            // The box offers after every edit; while this one is made, the
            // offer matches nothing, and so shows nothing.
            matchNothing_ = true;
            undo ? field_->undo() : field_->redo();
            matchNothing_ = false;
            typed_.clear();
            return true;
        }
    }
    return QCompleter::eventFilter(watched, event);
}

void PathCompleter::typed(const QString& text) {
    // Read-only while the program puts a path in the field: not typing.
    if (field_->isReadOnly()) {
        typed_.clear();
        return;
    }
    typed_ = text;
    if (stale_) {
        stale_ = false;
        renewModel();
    }
    requestFoldersOf(text);
}

// Walks the folders of the typed path through the rows listed so far and
// asks for the first one not listed yet; its arrival continues the walk.
void PathCompleter::requestFoldersOf(const QString& text) {
    if (text.isEmpty()) return;
    const QStringList parts = splitPath(text);
    QModelIndex folder;  // the tree's top, which holds "/"
    for (qsizetype part = 0;; ++part) {
        if (files_->canFetchMore(folder)) {
            files_->fetchMore(folder);
            if (folder.isValid()) ++waiting_;
            return;
        }
        if (part + 1 >= parts.size()) return;  // the last part is the name being typed
        QModelIndex next;
        for (int row = 0, rows = files_->rowCount(folder); row < rows && !next.isValid(); ++row) {
            const QModelIndex child = files_->index(row, 0, folder);
            if (child.data(QFileSystemModel::FileNameRole).toString() == parts.at(part)) next = child;
        }
        if (!next.isValid()) return;  // no such folder
        folder = next;
    }
}

void PathCompleter::folderArrived() {
    // Not for a text the program put there (at start, from a drop or the
    // dialog, or a chosen offer), nor once the user has moved on to another
    // control. (The window may be inactive for a moment, as after a dialog.)
    const QString text = field_->text();
    if (field_->window()->focusWidget() != field_ || text.isEmpty() || text != typed_) return;
    requestFoldersOf(text);
    // Offer again from what has arrived, as if the text were typed now.
    setCompletionPrefix(text);
    complete();
}

}  // namespace window
