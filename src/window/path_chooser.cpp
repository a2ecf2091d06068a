#include "window/path_chooser.h"

#include <algorithm>
#include <chrono>
#include <future>
#include <memory>
#include <optional>
#include <thread>

#include <QAction>
#include <QContextMenuEvent>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QScreen>
#include <QScrollBar>
#include <QSplitter>
#include <QTimer>
#include <QTreeView>
#include <QUrl>

#include "window/path_field.h"
#include "window_core/dialog_texts.h"

namespace window {

namespace {

// The size, type and date as wide as they need, the name the rest (or
// enough for a name of some length, should the rest be less).
void fitColumns(QTreeView* view) {
    QHeaderView* header = view->header();
    int others = 0;
    for (int column = 1; column < header->count(); ++column) {
        view->resizeColumnToContents(column);
        others += header->sectionSize(column);
    }
    const int nameAtLeast = view->fontMetrics().averageCharWidth() * 24;
    header->resizeSection(0, std::max(nameAtLeast, view->viewport()->width() - others));
}

// Qt's own dialog (where the desktop offers none) opens small, its places
// and columns cut short: it opens wider, the places as wide as their names,
// and the columns fit once a folder is listed. A desktop's own dialog has
// none of these inside: nothing changes there.
void letColumnsFit(QFileDialog& dialog) {
    const QRect screen = dialog.screen()->availableGeometry();
    dialog.resize(std::max(dialog.width(), std::min(840, screen.width() * 9 / 10)),
                  std::max(dialog.height(), std::min(480, screen.height() * 9 / 10)));
    auto* view = dialog.findChild<QTreeView*>();
    auto* model = dialog.findChild<QFileSystemModel*>();
    auto* splitter = dialog.findChild<QSplitter*>();
    if (view == nullptr || model == nullptr || splitter == nullptr || splitter->count() != 2) return;
    QObject::connect(model, &QFileSystemModel::directoryLoaded, view, [view] { fitColumns(view); });
    // Once shown: only then has the splitter shared out its width.
    QTimer::singleShot(0, splitter, [splitter, view] {
        auto* places = qobject_cast<QAbstractItemView*>(splitter->widget(0));
        if (places == nullptr) return;
        const int wanted = places->sizeHintForColumn(0) + 2 * places->frameWidth() +
                           places->verticalScrollBar()->sizeHint().width();
        const QList<int> sizes = splitter->sizes();
        const int both = sizes.value(0) + sizes.value(1);
        if (wanted > sizes.value(0) && wanted < both / 3) splitter->setSizes({wanted, both - wanted});
        // The list takes its new width in a later turn of the event loop.
        QTimer::singleShot(0, view, [view] { fitColumns(view); });
    });
}

// How long the window waits for a typed path's folder to answer before the
// dialog opens elsewhere: a local disk answers at once, a share that stopped
// answering never does.
constexpr std::chrono::milliseconds patienceWithTheTypedFolder{500};

struct TypedPlace {
    bool folderThere = false;
};

// The typed path's folder and the file itself, looked at on a thread of their
// own: a share that stopped answering holds that thread, never the window's.
// Nothing when they don't answer in time; the thread is left to its call.
std::optional<TypedPlace> lookAtTypedPath(const QFileInfo& typed) {
    auto answer = std::make_shared<std::promise<TypedPlace>>();
    std::future<TypedPlace> answered = answer->get_future();
    std::thread([answer, folder = typed.absolutePath(), file = typed.absoluteFilePath()] {
        TypedPlace place;
        place.folderThere = QFileInfo(folder).isDir();
        // The dialog looks at the named file too, as it selects it.
        if (place.folderThere) (void)QFileInfo::exists(file);
        answer->set_value(place);
    }).detach();
    if (answered.wait_for(patienceWithTheTypedFolder) != std::future_status::ready) return std::nullopt;
    return answered.get();
}

}  // namespace

PathChooser::PathChooser(QLineEdit* field, PathRole role) : QObject(field), field_(field), role_(role) {
    field->installEventFilter(this);
    choose_ = new QAction(QString::fromUtf8(chooseFileEntry), this);
    choose_->setShortcut(QKeySequence::Open);
    // Ctrl+O in this field only: each field chooses for itself.
    choose_->setShortcutContext(Qt::WidgetShortcut);
    field->addAction(choose_);
    // Queued: a menu is gone before the dialog comes up.
    connect(choose_, &QAction::triggered, this, &PathChooser::choose, Qt::QueuedConnection);
}

bool PathChooser::eventFilter(QObject* watched, QEvent* event) {
    if (watched != field_ || event->type() != QEvent::ContextMenu) return false;
    // The text box's own menu, and the one entry after it.
    QMenu* menu = field_->createStandardContextMenu();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->addSeparator();
    menu->addAction(choose_);  // with its shortcut beside it
    menu->popup(static_cast<QContextMenuEvent*>(event)->globalPos());
    return true;
}

void PathChooser::choose() {
    const bool source = role_ == PathRole::Source;
    QFileDialog dialog(field_->window(),
                       QString::fromUtf8(source ? window_core::chooseSourceTitle : window_core::chooseResultTitle));
    if (source) {
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
    } else {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
    }
    // Start in the folder of the field's path, a relative one taken in the
    // working folder; when that folder isn't there, in the working folder.
    QString text = field_->text();
    if (text.startsWith(QLatin1String("~/"))) text = QDir::homePath() + text.mid(1);  // as the removal takes it
    const QFileInfo typed(QDir::current(), text);
    const std::optional<TypedPlace> place = text.isEmpty() ? std::nullopt : lookAtTypedPath(typed);
    const bool folderThere = place && place->folderThere;
    dialog.setDirectory(folderThere ? typed.absolutePath() : QDir::currentPath());
    const QString textFiles = QString::fromUtf8("Текстовые файлы (*.txt)");
    const QString allFiles = QString::fromUtf8("Все файлы (*)");
    dialog.setNameFilters({textFiles, allFiles});
    // A name that isn't .txt shows with all files.
    if (!text.endsWith(QLatin1String(".txt"))) dialog.selectNameFilter(allFiles);
    // A result named under the text files' filter is a text file: ".txt"
    // is added to a name typed without an extension.
    if (!source) {
        const auto suffixFor = [&dialog, textFiles](const QString& filter) {
            dialog.setDefaultSuffix(filter == textFiles ? QStringLiteral("txt") : QString());
        };
        suffixFor(dialog.selectedNameFilter());
        connect(&dialog, &QFileDialog::filterSelected, &dialog, suffixFor);
    }
    // The field's own name, selected, to keep or to type over.
    if (folderThere && !typed.fileName().isEmpty()) dialog.selectFile(typed.fileName());
    letColumnsFit(dialog);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    // A desktop's dialog gives the name's own bytes in its link; Qt's own
    // gives text, whose undecodable bytes are looked up in the folder.
    const QByteArray linked =
        QByteArray::fromPercentEncoding(dialog.selectedUrls().constFirst().path(QUrl::FullyEncoded).toLatin1());
    const bool lossy = linked.isEmpty() || QString::fromUtf8(linked).contains(QChar::ReplacementCharacter);
    putPathInField(field_, lossy ? localPathBytes(dialog.selectedFiles().constFirst()) : linked);
}

}  // namespace window
