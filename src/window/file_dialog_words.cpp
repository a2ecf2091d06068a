#include "window/file_dialog_words.h"

#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QIdentityProxyModel>

#include <algorithm>
#include <cstdint>

#include "texts/dialog_texts.h"
#include "texts/progress_texts.h"

namespace window {

namespace {

constexpr int sizeColumn = 1;

// Icons and types as Qt's, but a folder's type in Russian. Asked on the
// model's listing thread, from what the listing found.
class RussianKinds : public QFileIconProvider {
public:
    QString type(const QFileInfo& info) const override {
        if (info.isDir()) return QString::fromUtf8(texts::folderKind);
        return QFileIconProvider::type(info);
    }
};

// A file's size as the program writes sizes; a folder's stays blank. The
// size is what the listing found: nothing is looked at here.
class RussianSizes : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex& index, int role) const override {
        QVariant shown = QIdentityProxyModel::data(index, role);
        if (role != Qt::DisplayRole || index.column() != sizeColumn || shown.toString().isEmpty()) return shown;
        const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
        if (files == nullptr) return shown;
        const qint64 bytes = files->size(mapToSource(index));
        return QString::fromStdString(texts::sizeText(static_cast<std::uint64_t>(std::max<qint64>(bytes, 0))));
    }
};

}  // namespace

void russianSizesAndKinds(QFileDialog& dialog) {
    static RussianKinds kinds;
    dialog.setIconProvider(&kinds);
    dialog.setProxyModel(new RussianSizes(&dialog));
}

}  // namespace window
