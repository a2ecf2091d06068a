#pragma once

#include <array>

#include "texts/window_texts.h"
#include "window_core/twips.h"

namespace window_core {

// A control's place in twips and the text it starts with (UTF-8).
struct ControlLayout {
    Box twips;
    const char* text;
};

// The main window as both toolkits lay it out. Index 0 of the control arrays
// is the source's, 1 the result's. The labels take no focus: the focus moves
// txtBox(0), txtBox(1), chkBox, cmd and starts on txtBox(0).
struct Frm2Layout {
    int clientWidth;  // twips
    int clientHeight;
    std::array<ControlLayout, 2> txtBox;
    std::array<ControlLayout, 2> lbl;
    ControlLayout chkBox;
    ControlLayout cmd;
};

inline constexpr Frm2Layout frm2Layout{
    4725,
    2505,
    {{{{1800, 240, 2412, 372}, texts::sourceStart}, {{1800, 840, 2412, 372}, texts::resultStart}}},
    {{{{120, 360, 1572, 252}, texts::sourceCaption}, {{120, 900, 1572, 252}, texts::resultCaption}}},
    {{360, 1320, 4092, 252}, texts::overwriteCaption},
    {{1440, 1800, 1812, 372}, texts::removeCaption},
};

// The controls that take the focus, in the order Tab moves it.
enum class FocusStop { txtBox0, txtBox1, chkBox, cmd };
inline constexpr std::array<FocusStop, 4> tabOrder{FocusStop::txtBox0, FocusStop::txtBox1, FocusStop::chkBox,
                                                   FocusStop::cmd};

// The same pixel sizes as the window elsewhere at 96 DPI.
static_assert(twipsToPixels(frm2Layout.clientWidth) == 315 && twipsToPixels(frm2Layout.clientHeight) == 167);
static_assert(twipsToPixels(1800) == 120 && twipsToPixels(372) == 25);

}  // namespace window_core
