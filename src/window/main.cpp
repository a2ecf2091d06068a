#include <QApplication>
#include <QScreen>
#include <QStyle>

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <memory>

#include "window/application.h"
#include "window/display_start.h"
#include "window/frm2.h"
#include "texts/start_texts.h"

int main(int argc, char* argv[]) {
    // Started with a standard stream closed (some launchers do), a file
    // opened later would take its number, and a warning printed by any
    // library would land in it: in the result, say.
    for (int stream = 0; stream <= 2; ++stream) {
        if (::fcntl(stream, F_GETFD) < 0) (void)::open("/dev/null", O_RDWR);
    }
    if (!window::displayAvailable()) {
        std::fprintf(stderr, "%s\n", texts::noDisplayLine);
        return window::noDisplayStatus;
    }
    // A file-size limit then fails the write with an error the user is told
    // about, instead of killing the program mid-run.
    std::signal(SIGXFSZ, SIG_IGN);

    // A display that can't be opened (a stale DISPLAY, no plugin for the
    // session) ends the start with one line and status 2, not a core dump.
    const auto keepTheCLibrarysLocale = window::speakRussianInQtsOwnWords();
    auto displayGuard = std::make_unique<window::DisplayStartGuard>();
    QApplication application(argc, argv);
    keepTheCLibrarysLocale();
    displayGuard.reset();
    window::installRussianTranslation(application);
    window::setApplicationIdentity(application);

    window::frm2 mainWindow;
    mainWindow.setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, mainWindow.size(),
                                               mainWindow.screen()->availableGeometry()));
    mainWindow.show();
    return application.exec();
}
