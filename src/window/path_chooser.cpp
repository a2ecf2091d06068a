#include "window/path_chooser.h"

#include <algorithm>
#include <iterator>

#include <QAction>
#include <QContextMenuEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QScreen>
#include <QScrollBar>
#include <QSettings>
#include <QSplitter>
#include <QTimer>
#include <QTreeView>
#include <QUrl>

#include "window/file_dialog_words.h"
#include "window/path_field.h"
#include "texts/dialog_texts.h"
#include "texts/window_texts.h"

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

// Where Qt's own dialog keeps what it remembers.
constexpr char settingsOwner[] = "QtProject";
constexpr char settingsGroup[] = "FileDialog";
constexpr char lastFolderKey[] = "lastVisited";
constexpr char historyKey[] = "history";
constexpr char placesKey[] = "shortcuts";

// A remembered link as a path; empty for one that isn't a local folder
// (the computer's own place, "file:").
std::filesystem::path localFolder(const QString& link) {
    const QUrl url(link);
    if (!url.isLocalFile() || url.toLocalFile().isEmpty()) return {};
    return QFile::encodeName(url.toLocalFile()).toStdString();
}

// Leaves the silent folders out of what Qt's own dialog remembers while it
// is open. As it is made, the dialog goes to its last folder (of this
// program's last dialog, or of the settings) and shows its places, looking
// at each on the window's thread; with a silent one among them it is made
// with nothing remembered, then given the history and places that answer.
// It writes its memory back as it closes, its last folder and history from
// this opening; the places it was not shown come back then, unless the user
// changed the places meanwhile.
class SilentFoldersLeftOut {
public:
    explicit SilentFoldersLeftOut(const std::vector<std::filesystem::path>& silent) {
        if (silent.empty()) return;
        const auto answers = [&silent](const QString& link) {
            return std::find(silent.begin(), silent.end(), localFolder(link)) == silent.end();
        };
        QSettings settings(QSettings::UserScope, QLatin1String(settingsOwner));
        settings.beginGroup(QLatin1String(settingsGroup));
        for (const QString& key : settings.allKeys()) remembered_.insert(key, settings.value(key));
        if (!answers(remembered_.value(QLatin1String(lastFolderKey)).toString()))
            remembered_.remove(QLatin1String(lastFolderKey));
        for (const char* key : {historyKey, placesKey}) {
            const QStringList all = remembered_.value(QLatin1String(key)).toStringList();
            QStringList kept;
            std::copy_if(all.begin(), all.end(), std::back_inserter(kept), answers);
            remembered_.insert(QLatin1String(key), kept);
            if (key == placesKey && kept.size() != all.size()) places_ = all;
        }
        settings.endGroup();
        settings.remove(QLatin1String(settingsGroup));
        hidden_ = true;
    }

    // Right after the dialog is made: the memory back, without the silent
    // folders, and the dialog given what answers of it.
    void answeringMemoryTo(QFileDialog& dialog) {
        if (!hidden_) return;
        QSettings settings(QSettings::UserScope, QLatin1String(settingsOwner));
        settings.beginGroup(QLatin1String(settingsGroup));
        for (auto entry = remembered_.cbegin(); entry != remembered_.cend(); ++entry)
            settings.setValue(entry.key(), entry.value());
        QStringList history;
        for (const QString& link : remembered_.value(QLatin1String(historyKey)).toStringList())
            if (QUrl(link).isLocalFile()) history << QUrl(link).toLocalFile();
        dialog.setHistory(history);
        // None left: the dialog's own places stay.
        const QStringList places = remembered_.value(QLatin1String(placesKey)).toStringList();
        if (!places.isEmpty()) dialog.setSidebarUrls(QUrl::fromStringList(places));
        shownPlaces_ = QUrl::toStringList(dialog.sidebarUrls());
    }

    ~SilentFoldersLeftOut() {
        if (places_.isEmpty()) return;
        QSettings settings(QSettings::UserScope, QLatin1String(settingsOwner));
        settings.beginGroup(QLatin1String(settingsGroup));
        const QStringList saved = settings.value(QLatin1String(placesKey)).toStringList();
        if (saved == shownPlaces_) settings.setValue(QLatin1String(placesKey), places_);
    }
    SilentFoldersLeftOut(const SilentFoldersLeftOut&) = delete;
    SilentFoldersLeftOut& operator=(const SilentFoldersLeftOut&) = delete;

private:
    bool hidden_ = false;      // the memory taken out while the dialog is made
    QVariantMap remembered_;   // without the silent folders
    QStringList places_;       // as remembered, where some were left out
    QStringList shownPlaces_;  // as the dialog showed them
};

}  // namespace

std::vector<std::filesystem::path> rememberedFolders() {
    QSettings settings(QSettings::UserScope, QLatin1String(settingsOwner));
    settings.beginGroup(QLatin1String(settingsGroup));
    QStringList links{settings.value(QLatin1String(lastFolderKey)).toString()};
    links << settings.value(QLatin1String(historyKey)).toStringList()
          << settings.value(QLatin1String(placesKey)).toStringList();
    std::vector<std::filesystem::path> folders;
    for (const QString& link : links) {
        std::filesystem::path folder = localFolder(link);
        if (!folder.empty() && std::find(folders.begin(), folders.end(), folder) == folders.end())
            folders.push_back(std::move(folder));
    }
    return folders;
}

PathChooser::PathChooser(QLineEdit* field, std::function<void()> choose) : QObject(field), field_(field) {
    field->installEventFilter(this);
    choose_ = new QAction(QString::fromUtf8(texts::chooseFileEntry), this);
    choose_->setShortcut(QKeySequence::Open);
    // Ctrl+O in this field only: each field chooses for itself.
    choose_->setShortcutContext(Qt::WidgetShortcut);
    field->addAction(choose_);
    // Queued: a menu is gone before the dialog comes up.
    connect(choose_, &QAction::triggered, this, std::move(choose), Qt::QueuedConnection);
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

void openFileDialog(QLineEdit* field, removal::PathRole role, const window_core::FileDialogStart& start) {
    const bool source = role == removal::PathRole::Source;
    // Before the dialog, which reads the memory as it is made; after it,
    // which writes the memory as it goes.
    SilentFoldersLeftOut leftOut(start.silentFolders);
    const QString startFolder = QFile::decodeName(QByteArray::fromStdString(start.folder.string()));
    // Made in the start folder, which answered.
    QFileDialog dialog(field->window(), QString::fromUtf8(source ? texts::chooseSourceTitle : texts::chooseResultTitle),
                       startFolder);
    leftOut.answeringMemoryTo(dialog);
    russianSizesAndKinds(dialog);
    if (source) {
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
    } else {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
    }
    dialog.setDirectory(startFolder);
    const QString textFiles = QString::fromUtf8(texts::textFilesFilter);
    const QString allFiles = QString::fromUtf8(texts::allFilesFilter) + QStringLiteral(" (*)");
    dialog.setNameFilters({textFiles, allFiles});
    // A name that isn't .txt shows with all files.
    if (!start.textFilesFirst) dialog.selectNameFilter(allFiles);
    // A result named under the text files' filter is a text file: ".txt"
    // is added to a name typed without an extension.
    if (!source) {
        const auto suffixFor = [&dialog, textFiles](const QString& filter) {
            dialog.setDefaultSuffix(filter == textFiles ? QStringLiteral("txt") : QString());
        };
        suffixFor(dialog.selectedNameFilter());
        QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, suffixFor);
    }
    // The field's own name, selected, to keep or to type over.
    if (!start.selectedName.empty())
        dialog.selectFile(QFile::decodeName(QByteArray::fromStdString(start.selectedName.string())));
    letColumnsFit(dialog);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    // A desktop's dialog gives the name's own bytes in its link; Qt's own
    // gives text, whose undecodable bytes are looked up in the folder.
    const QByteArray linked =
        QByteArray::fromPercentEncoding(dialog.selectedUrls().constFirst().path(QUrl::FullyEncoded).toLatin1());
    const bool lossy = linked.isEmpty() || QString::fromUtf8(linked).contains(QChar::ReplacementCharacter);
    putPathInField(field, lossy ? localPathBytes(dialog.selectedFiles().constFirst()) : linked);
}

}  // namespace window
