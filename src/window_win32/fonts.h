#pragma once

#include <windows.h>

namespace window_win32 {

// A font that is deleted with its owner.
class Font {
public:
    Font() = default;
    explicit Font(HFONT handle) : handle_(handle) {}
    ~Font();
    Font(Font&& other) noexcept : handle_(other.handle_) { other.handle_ = nullptr; }
    Font& operator=(Font&& other) noexcept;
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    HFONT get() const noexcept { return handle_; }

private:
    HFONT handle_ = nullptr;
};

// The classic dialog face, "MS Sans Serif", at 8 points, for the captions,
// the check box and the button: the widths the layout was made for.
Font windowFont(unsigned dpi);

// The text boxes' own: "MS Sans Serif", 9.75 points, normal weight, Cyrillic.
Font textBoxFont(unsigned dpi);

}  // namespace window_win32
