#include "window/path_field.h"

#include <QFile>
#include <QLineEdit>
#include <QVariant>

#include <dirent.h>

#include "window/path_completer.h"
#include "window/path_drop.h"

namespace window {

void installPathField(QLineEdit* field, std::function<void()> chooseFile) {
    new PathDropFilter(field);
    new PathCompleter(field);
    new PathChooser(field, std::move(chooseFile));
}

namespace {

// The field's dynamic properties: the bytes, and the text shown for them.
constexpr char bytesProperty[] = "pathBytes";
constexpr char shownProperty[] = "pathBytesShown";

// The bytes behind the field for as long as its text reads as they do.
void keepPathBytes(QLineEdit* field, const QByteArray& pathBytes) {
    const QString shown = QFile::decodeName(pathBytes);
    const bool lossless = QFile::encodeName(shown) == pathBytes;
    field->setProperty(bytesProperty, lossless ? QByteArray() : pathBytes);
    field->setProperty(shownProperty, lossless ? QString() : shown);
}

}  // namespace

void putPathInField(QLineEdit* field, const QByteArray& pathBytes) {
    keepPathBytes(field, pathBytes);
    putPathInField(field, QFile::decodeName(pathBytes));
}

std::string fieldPath(const QLineEdit& field) {
    const QByteArray bytes = field.property(bytesProperty).toByteArray();
    if (!bytes.isEmpty() && field.text() == field.property(shownProperty).toString()) return bytes.toStdString();
    return field.text().toStdString();
}

QByteArray localPathBytes(const QString& path) {
    QByteArray plain = QFile::encodeName(path);
    if (!path.contains(QChar::ReplacementCharacter)) return plain;
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    const QString name = path.mid(slash + 1);
    const QByteArray folder = slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : localPathBytes(path.left(slash));
    DIR* listing = ::opendir(folder.constData());
    if (listing == nullptr) return plain;
    QByteArray found;
    int matches = 0;
    while (const dirent* entry = ::readdir(listing)) {
        if (QFile::decodeName(entry->d_name) == name) {
            found = entry->d_name;
            ++matches;
        }
    }
    ::closedir(listing);
    // Two names that read alike can't be told apart: left as shown.
    if (matches != 1) return plain;
    if (slash < 0) return found;
    return (folder == "/" ? folder : folder + '/') + found;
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
