#pragma once

namespace window_win32 {

// The layout is given in twips, 1440 to the inch, and laid out at the
// window's own DPI: 15 twips to the pixel at 96 DPI. The one rounding rule:
// to the nearest pixel, halves up.
constexpr int twipsPerInch = 1440;

constexpr int twipsToPixels(int twips, unsigned dpi) {
    return (twips * static_cast<int>(dpi) + twipsPerInch / 2) / twipsPerInch;
}

struct PixelRect {
    int left, top, width, height;
};

constexpr PixelRect twipsRect(int left, int top, int width, int height, unsigned dpi) {
    return {twipsToPixels(left, dpi), twipsToPixels(top, dpi), twipsToPixels(width, dpi), twipsToPixels(height, dpi)};
}

// The same pixel sizes as the window elsewhere at 96 DPI.
static_assert(twipsToPixels(4725, 96) == 315 && twipsToPixels(2505, 96) == 167);
static_assert(twipsToPixels(1800, 96) == 120 && twipsToPixels(372, 96) == 25);

}  // namespace window_win32
