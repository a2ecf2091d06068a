#pragma once

#include <QRect>

#include "window_core/twips.h"

namespace window {

// The layout's twips at 96 DPI: Qt scales the pixels itself.
using window_core::twipsToPixels;

constexpr QRect twipsRect(const window_core::Box& twips) {
    const window_core::Box pixels = window_core::twipsToPixels(twips);
    return {pixels.left, pixels.top, pixels.width, pixels.height};
}

}  // namespace window
