#pragma once

#include "window_core/twips.h"

namespace window_win32 {

// The layout's twips, laid out at the window's own DPI.
using window_core::twipsToPixels;
using PixelRect = window_core::Box;

}  // namespace window_win32
