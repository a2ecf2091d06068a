#pragma once

#include <QObject>
#include <QByteArray>
#include <QString>

class QLineEdit;
class QMimeData;

namespace window {

// The local path that dropped data names: the first of its links when that
// is a local file or folder. Empty when the first link is anything else, or
// when the data holds no links (plain text).
QString droppedLocalPath(const QMimeData& data);
// The same path as the system's bytes, which need not be UTF-8.
QByteArray droppedLocalPathBytes(const QMimeData& data);

// Lets a file dragged from a file manager onto a path field name itself: the
// field's whole text becomes the file's local path. A link that is not a
// local file is refused and leaves the field as it was; plain text drops as
// in any text box.
class PathDropFilter : public QObject {
public:
    explicit PathDropFilter(QLineEdit* field);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* field_;
};

}  // namespace window
