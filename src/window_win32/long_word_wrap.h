#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace window_win32 {

// A message's lines at most maxWidth wide, measured by `measure`. A box
// left to break a path itself breaks it wherever its rules allow ("«C:" on
// one line, "\users\…»" on the next), so every line break is made here.
// Lines break at spaces, but not inside a path: text in «…», or from a
// word that holds a folder separator (\ or /) to the end of its line. A
// path is kept whole on one line where it fits; where it doesn't, it is
// broken only after a separator, the first part filling the line it starts
// on. Only a part between two separators wider than a whole line is broken
// where it must. Line breaks already in the text stay.
std::wstring wrapLines(std::wstring_view text, int maxWidth, const std::function<int(std::wstring_view)>& measure);

}  // namespace window_win32
