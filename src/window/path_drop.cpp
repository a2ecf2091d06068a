#include "window/path_drop.h"

#include <QDir>
#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QUrl>

#include "window/path_field.h"

namespace window {

namespace {

bool carriesLinks(const QMimeData* data) { return data != nullptr && !data->urls().isEmpty(); }

}  // namespace

QString droppedLocalPath(const QMimeData& data) {
    const QList<QUrl> links = data.urls();
    if (links.isEmpty()) return {};
    QUrl first = links.first();
    // file://host/… names a file on another machine; file://localhost/… this one's.
    const bool onThisMachine = first.host().isEmpty() || first.host() == QLatin1String("localhost");
    if (!first.isLocalFile() || !onThisMachine) return {};
    first.setHost(QString());
    const QString path = first.toLocalFile();
    // A folder comes as "…/name/": its path is the folder's, without the slash.
    return path.isEmpty() ? QString() : QDir::cleanPath(path);
}

QByteArray droppedLocalPathBytes(const QMimeData& data) {
    if (droppedLocalPath(data).isEmpty()) return {};
    // Bytes that aren't UTF-8 stay percent-encoded in the link: decoded here
    // byte for byte.
    QByteArray path = QByteArray::fromPercentEncoding(data.urls().constFirst().path(QUrl::FullyEncoded).toLatin1());
    while (path.size() > 1 && path.endsWith('/')) path.chop(1);
    return path;
}

PathDropFilter::PathDropFilter(QLineEdit* field) : QObject(field), field_(field) {
    field->installEventFilter(this);
}

bool PathDropFilter::eventFilter(QObject* watched, QEvent* event) {
    if (watched != field_) return false;
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        if (!carriesLinks(drop->mimeData())) return false;  // plain text: the text box's own way
        const QString path = droppedLocalPath(*drop->mimeData());
        if (path.isEmpty()) {
            drop->ignore();
            return true;
        }
        drop->acceptProposedAction();
        if (event->type() == QEvent::Drop) {
            putPathInField(field_, droppedLocalPathBytes(*drop->mimeData()));
        }
        return true;
    }
    default:
        return false;
    }
}

}  // namespace window
