#pragma once

#include <windows.h>

#include <string>

#include "texts/window_texts.h"
#include "window_win32/text.h"

namespace window_win32 {

// The application's title, borne by the window and every message box.
inline std::wstring applicationTitle() { return widen(texts::applicationTitle); }

// A modal message box with the single button OK and no icon.
void showInfoBox(HWND owner, const std::wstring& text);

// A modal question with the buttons "Да" and "Нет" (with their letters, as
// Windows' own Yes and No have), in Russian whatever the
// language of Windows; "Да" is the default and Escape answers "Нет".
// True for "Да".
bool askYesNoBox(HWND owner, const std::wstring& text);

// The failure report's box: the error icon and OK.
void showFailureBox(HWND owner, const std::wstring& text);

}  // namespace window_win32
