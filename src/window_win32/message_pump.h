#pragma once

#include <windows.h>

namespace window_win32 {

// Windows built in code, like dialogs, whose keyboard works like a dialog's:
// Tab and Shift+Tab move through the controls, Escape and Enter become
// IDCANCEL and IDOK. Registered while they live.
void addDialogKeys(HWND window);
void removeDialogKeys(HWND window);

// Hands one message to its window, with the dialog keys where they apply.
// Enter presses a push button only when it is its window's default button:
// elsewhere only a click or the space bar does.
void dispatch(MSG& message);

// Runs the thread's message loop until WM_QUIT; returns its exit status.
int runMessageLoop();

}  // namespace window_win32
