#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace window_win32 {

// A message box breaks its text only at spaces, so one long path makes it as
// wide as the path. Each word wider than maxWidth is broken into lines that
// fit, after a folder separator where one is near, else anywhere; spaces and
// words that fit are left to the box. measure gives a piece's width.
std::wstring wrapLongWords(std::wstring_view text, int maxWidth, const std::function<int(std::wstring_view)>& measure);

}  // namespace window_win32
