#pragma once

#include <QString>
#include <QStringList>

namespace window {

// What Qt said about the platforms it tried while the application started.
struct PlatformAttempts {
    QStringList missing;  // platform plugins that are not installed
    QStringList failed;   // plugins that were found but could not open their display
};

// The session's display variables, as the program saw them at start.
struct DisplayEnvironment {
    QString x11Display;      // DISPLAY
    QString waylandDisplay;  // WAYLAND_DISPLAY
    QString requested;       // QT_QPA_PLATFORM
};

DisplayEnvironment currentDisplayEnvironment();

// Notes one message that Qt logged while choosing its platform plugin.
void notePlatformMessage(PlatformAttempts& attempts, const QString& message);

// The one line that tells the user why no window can be shown, naming the
// package to install when a missing plugin is the cause.
QString displayFailureLine(const PlatformAttempts& attempts, const DisplayEnvironment& environment);

// Qt ends the program with a core dump when no display can be opened. While
// this guard lives (around the construction of QApplication), that ends
// instead with displayFailureLine on standard error and status 2. Qt's other
// messages of that time are held back and passed on once a display is open.
class DisplayStartGuard {
public:
    DisplayStartGuard();
    ~DisplayStartGuard();
    DisplayStartGuard(const DisplayStartGuard&) = delete;
    DisplayStartGuard& operator=(const DisplayStartGuard&) = delete;
};

// The status the program ends with when no window can be shown.
inline constexpr int noDisplayStatus = 2;

}  // namespace window
