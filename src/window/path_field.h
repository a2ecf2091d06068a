#pragma once

#include "window/path_chooser.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <string>

class QLineEdit;

namespace window {

// Gives a path field the desktop's ways of naming a file: dropping one on
// it, completion of file and folder names as the user types, and a file
// dialog from its context menu (and Ctrl+O), which `chooseFile` opens.
void installPathField(QLineEdit* field, std::function<void()> chooseFile);

// Puts a path that the program found (a drop, the file dialog's choice) in
// the field as its whole text. Undo brings the old text back; completion
// stays closed, since nobody typed it.
void putPathInField(QLineEdit* field, const QString& path);
// The same for a path given as the system's bytes, which need not be UTF-8
// (a name in cp1251 from an old USB stick): the field shows it as best it
// can and keeps the bytes for as long as its text is the one shown.
void putPathInField(QLineEdit* field, const QByteArray& pathBytes);

// The path the field names, for the removal: the bytes that a drop or the
// dialog put there while the text is unchanged, else the text as typed,
// UTF-8.
std::string fieldPath(const QLineEdit& field);

// The system's bytes of a path that Qt has shown as text. A name that isn't
// UTF-8 reaches Qt with its undecodable bytes replaced; the one entry of its
// folder that reads so is looked up. Plain UTF-8 otherwise.
QByteArray localPathBytes(const QString& path);

}  // namespace window
