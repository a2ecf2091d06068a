// Renders the source field's file dialog (Qt's own, in Russian whatever the
// locale), as Ctrl+O in the field opens it on a folder that holds ddd.txt,
// ddd_new.txt and a folder, to the PNG file named on the command line: a
// picture in the README.
#include <QAbstractItemModel>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QPixmap>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>

#include <cstdio>

#include "window/application.h"
#include "window/frm2.h"

namespace {

// The dialog's list, once its folder's files are in it (listed on the
// model's own thread).
bool listed(const QFileDialog& dialog) {
    const auto* view = dialog.findChild<QTreeView*>();
    return view != nullptr && view->model()->rowCount(view->rootIndex()) >= 3;
}

}  // namespace

int main(int argc, char* argv[]) {
    // As the program starts: Qt's own dialogs in Russian whatever the locale.
    const auto keepTheCLibrarysLocale = window::speakRussianInQtsOwnWords();
    QApplication application(argc, argv);
    keepTheCLibrarysLocale();
    if (argc != 2) {
        std::fputs("usage: file-dialog-snapshot FILE.png\n", stderr);
        return 2;
    }
    const QString output = QDir::current().absoluteFilePath(QString::fromLocal8Bit(argv[1]));
    QTemporaryDir folder;
    // The dialog keeps its place and columns in the user's settings: none
    // of the user's come into the picture.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(folder.filePath(QStringLiteral(".config"))));
    const QString records = folder.filePath(QStringLiteral("Записи"));
    QDir().mkpath(records + QStringLiteral("/Архив"));
    for (const char* name : {"ddd.txt", "ddd_new.txt"}) {
        QFile file(records + QLatin1Char('/') + QString::fromLatin1(name));
        if (!file.open(QIODevice::WriteOnly)) return 1;
        file.write("HEADER\r\nWP,1,a,b,c,\r\n");
    }
    QDir::setCurrent(records);

    window::installRussianTranslation(application);
    window::frm2 mainWindow;
    mainWindow.show();
    mainWindow.activateWindow();

    bool saved = false;
    QTimer looker;
    const QDeadlineTimer deadline(10000);
    QObject::connect(&looker, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr || (!listed(*dialog) && !deadline.hasExpired())) return;
        QApplication::processEvents();
        saved = listed(*dialog) && dialog->grab().save(output, "PNG");
        dialog->reject();
    });
    looker.start(50);
    mainWindow.presenter().chooseFile(removal::PathRole::Source);
    // The presenter looks at the folders off the window's thread first.
    while (QApplication::activeModalWidget() == nullptr && !saved && !deadline.hasExpired())
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    while (!saved && !deadline.hasExpired()) QApplication::processEvents(QEventLoop::AllEvents, 50);
    if (!saved) std::fputs("file-dialog-snapshot: no dialog with its list came\n", stderr);
    return saved ? 0 : 1;
}
