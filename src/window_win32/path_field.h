#pragma once

#include <windows.h>

#include <functional>

namespace window_win32 {

// Makes a text box a path field: a file dropped on it from Explorer replaces
// its text with the file's path, names are completed from the file system as
// they are typed, and its context menu ends with "Выбрать файл…" (Ctrl+O in
// the field), which calls `chooseFile`. Undo brings back what a drop or the
// file dialog replaced. `chooseFile` outlives the field.
void installPathField(HWND field, const std::function<void()>& chooseFile);

// The entry of the context menu.

}  // namespace window_win32
