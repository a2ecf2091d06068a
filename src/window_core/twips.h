#pragma once

namespace window_core {

// The layout is given in twips, 1440 to the inch: 15 twips to the pixel at
// 96 DPI. The one rounding rule: to the nearest pixel, halves up.
constexpr int twipsPerInch = 1440;
constexpr unsigned ordinaryDpi = 96;

constexpr int twipsToPixels(int twips, unsigned dpi = ordinaryDpi) {
    return (twips * static_cast<int>(dpi) + twipsPerInch / 2) / twipsPerInch;
}

// A control's place, in twips or in pixels: left and top from the top-left
// corner of the window's client area.
struct Box {
    int left, top, width, height;
};

constexpr Box twipsToPixels(const Box& twips, unsigned dpi = ordinaryDpi) {
    return {twipsToPixels(twips.left, dpi), twipsToPixels(twips.top, dpi), twipsToPixels(twips.width, dpi),
            twipsToPixels(twips.height, dpi)};
}

}  // namespace window_core
