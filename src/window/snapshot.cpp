// Renders the main window, as it looks at start, to the PNG file named on the
// command line: the picture in the README. With a second file, also the
// window with the progress dialog of a long run beside it.
#include <QApplication>
#include <QPainter>
#include <QPixmap>

#include <cstdint>
#include <cstdio>

#include "window/application.h"
#include "window/frm2.h"
#include "texts/progress_texts.h"
#include "window/run_progress_dialog.h"

namespace {

// The window and, to its right, the dialog about a third of the way through
// the source, on a transparent ground.
QPixmap longRunPicture(window::frm2& mainWindow) {
    window::RunProgressDialog dialog(&mainWindow, QStringLiteral("ddd.txt"));
    // 900 MB of 2,4 GB, read at 45 MB/s.
    constexpr std::uint64_t megabyte = 1 << 20;
    constexpr std::uint64_t size = 2458 * megabyte;
    constexpr std::uint64_t read = 900 * megabyte;
    dialog.showRead(read, size, QString::fromStdString(texts::paceText(45.0 * megabyte, size - read)));
    dialog.show();
    QApplication::processEvents();
    const QPixmap windowPicture = mainWindow.grab();
    const QPixmap dialogPicture = dialog.grab();
    constexpr int gap = 24;
    QPixmap picture(windowPicture.width() + gap + dialogPicture.width(),
                    std::max(windowPicture.height(), dialogPicture.height()));
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.drawPixmap(0, 0, windowPicture);
    painter.drawPixmap(windowPicture.width() + gap, 0, dialogPicture);
    return picture;
}

}  // namespace

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    if (argc != 2 && argc != 3) {
        std::fputs("usage: window-snapshot WINDOW.png [LONG_RUN.png]\n", stderr);
        return 2;
    }
    window::installRussianTranslation(application);
    window::frm2 mainWindow;
    mainWindow.show();
    QApplication::processEvents();
    if (!mainWindow.grab().save(QString::fromLocal8Bit(argv[1]), "PNG")) return 1;
    if (argc == 3 && !longRunPicture(mainWindow).save(QString::fromLocal8Bit(argv[2]), "PNG")) return 1;
    return 0;
}
