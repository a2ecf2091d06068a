#pragma once

#include <windows.h>

namespace window_win32 {

// A right-aligned caption on one line, drawn by its window: under Wine a
// static control's right alignment cuts the caption's last character.
// Screen readers still read its text.
HWND createCaptionLabel(HWND parent, const wchar_t* caption, int id, HINSTANCE instance);

// Places a label: its caption ends at left + width; the window reaches
// `room` pixels further, empty unless a caption draws wider than it measures.
void placeCaptionLabel(HWND label, int left, int top, int width, int height, int room);

// WM_DRAWITEM of such a label; false for any other control.
bool drawCaptionLabel(const DRAWITEMSTRUCT& item);

}  // namespace window_win32
