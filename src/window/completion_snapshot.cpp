// Renders the main window with the completion popup of its source field, as
// it looks after "dd" is typed in a folder that holds ddd.txt and
// ddd_new.txt, to the PNG file named on the command line: a picture in the
// README.
#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QTemporaryDir>

#include <cstdio>

#include "window/application.h"
#include "window/frm2.h"

namespace {

// As a keyboard types it, so that the field completes.
void type(QLineEdit* field, const QString& text) {
    for (const QChar letter : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(letter));
        QApplication::sendEvent(field, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(letter));
        QApplication::sendEvent(field, &release);
    }
}

}  // namespace

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    if (argc != 2) {
        std::fputs("usage: completion-snapshot FILE.png\n", stderr);
        return 2;
    }
    const QString output = QDir::current().absoluteFilePath(QString::fromLocal8Bit(argv[1]));
    QTemporaryDir folder;
    for (const char* name : {"ddd.txt", "ddd_new.txt", "data.csv"}) {
        QFile file(folder.filePath(QString::fromLatin1(name)));
        if (!file.open(QIODevice::WriteOnly)) return 1;
    }
    QDir::setCurrent(folder.path());

    window::installRussianTranslation(application);
    window::frm2 mainWindow;
    mainWindow.show();
    mainWindow.activateWindow();
    QLineEdit* field = mainWindow.txtBox[0];
    field->setFocus();
    field->clear();
    type(field, QStringLiteral("dd"));

    // The folder is listed on the model's own thread.
    QAbstractItemView* popup = field->completer()->popup();
    const QDeadlineTimer deadline(10000);
    while (!(popup->isVisible() && field->completer()->completionCount() == 2) && !deadline.hasExpired())
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    if (!popup->isVisible()) {
        std::fputs("completion-snapshot: no completion came\n", stderr);
        return 1;
    }
    QApplication::processEvents();

    // The popup is a window of its own: draw it where it stands over the main window.
    const QPixmap windowPicture = mainWindow.grab();
    const QPixmap popupPicture = popup->window()->grab();
    const QPoint popupAt = popup->window()->mapToGlobal(QPoint(0, 0)) - mainWindow.mapToGlobal(QPoint(0, 0));
    const QRect bounds = QRect(QPoint(0, 0), windowPicture.size()) | QRect(popupAt, popupPicture.size());
    QPixmap picture(bounds.size());
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.drawPixmap(-bounds.topLeft(), windowPicture);
    painter.drawPixmap(popupAt - bounds.topLeft(), popupPicture);
    painter.end();
    return picture.save(output, "PNG") ? 0 : 1;
}
