#pragma once

#include <functional>

class QApplication;
class QIcon;

namespace window {

// The one id of the program on the desktop: its desktop entry, metainfo and
// icon are named after it.
inline constexpr char applicationId[] = "org.wpdedup.udalenie_dubley";

// The program's icon, built into it.
QIcon applicationIcon();

// Names the program to the desktop: its icon, its desktop entry and, for
// screen readers, its title.
void setApplicationIdentity(QApplication& application);

// Before the application object: Qt's own dialogs in Russian whatever the
// locale. Returns what puts the C library's locale back as the user's, for
// right after the application object is made (which sets it from the
// environment).
std::function<void()> speakRussianInQtsOwnWords();

// Loads Qt's own Russian texts, so that standard buttons read "Да" and "Нет".
void installRussianTranslation(QApplication& application);

// True when some display is there to show a window on.
bool displayAvailable();

}  // namespace window
