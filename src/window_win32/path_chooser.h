#pragma once

#include <windows.h>

#include <string>

#include "window_win32/path_field.h"

namespace window_win32 {

// Replaces a field's whole text through the editing commands, so that Undo
// brings the old text back.
void replaceFieldText(HWND field, const std::wstring& text);

// The common file dialog for a field, opened in the folder of its path (a
// relative one taken in the working folder; when that folder isn't there, in
// the working folder) with the field's name selected, showing text files or,
// for a name that isn't .txt, all files. The chosen path replaces the
// field's text.
void choosePath(HWND field, PathRole role);

}  // namespace window_win32
