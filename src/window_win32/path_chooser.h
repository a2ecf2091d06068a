#pragma once

#include <windows.h>

#include <string>

#include "removal/removal_command.h"
#include "window_core/window_port.h"

namespace window_win32 {

// Replaces a field's whole text through the editing commands, so that Undo
// brings the old text back.
void replaceFieldText(HWND field, const std::wstring& text);

// The common file dialog for a field, opened where `start` says: an open
// dialog for the source; a save dialog for the result, which asks nothing
// about overwriting (the removal asks). The chosen path replaces the field's
// text.
void openFileDialog(HWND field, removal::PathRole role, const window_core::FileDialogStart& start);

}  // namespace window_win32
