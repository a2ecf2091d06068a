#pragma once

#include <string>
#include <string_view>

namespace window_win32 {

// The core speaks UTF-8, Windows' wide functions UTF-16: the two meet here.
std::wstring widen(std::string_view utf8);
std::string narrow(std::wstring_view utf16);

}  // namespace window_win32
