#pragma once

#include <windows.h>

namespace window_win32 {

enum class PathRole { Source, Result };

// Makes a text box a path field: a file dropped on it from Explorer replaces
// its text with the file's path, names are completed from the file system as
// they are typed, and its context menu ends with "Выбрать файл…" (Ctrl+O in
// the field), the common file dialog (open for the source, save without the overwrite question for
// the result). Undo brings back what a drop or the dialog replaced.
void installPathField(HWND field, PathRole role);

// The entry of the context menu.
inline constexpr wchar_t chooseFileEntry[] = L"Выбрать файл…";

}  // namespace window_win32
