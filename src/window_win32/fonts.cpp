/*
 * Makes the window's two fonts and owns their handles, deleting each one when its Font dies or is
 * replaced by a move.
 */
#include "window_win32/fonts.h"

#include <cwchar>

namespace window_win32 {

namespace {

// Height in hundredths of a point at `dpi`, as a character height.
Font makeFont(const wchar_t* face, int hundredthsOfPoint, BYTE charset, unsigned dpi) {
    LOGFONTW font{};
    // A negative height asks for the character height: at 96 DPI, MulDiv(800, 96, 7200) rounds
    // 10.67 to 11, so lfHeight is -11.
    font.lfHeight = -::MulDiv(hundredthsOfPoint, static_cast<int>(dpi), 72 * 100);
    font.lfWeight = FW_NORMAL;
    font.lfCharSet = charset;
    font.lfQuality = DEFAULT_QUALITY;
    // At most LF_FACESIZE - 1 characters are copied; the zeroed struct supplies the terminator.
    std::wcsncpy(font.lfFaceName, face, LF_FACESIZE - 1);
    return Font(::CreateFontIndirectW(&font));
}

}  // namespace

Font::~Font() {
    if (handle_ != nullptr) ::DeleteObject(handle_);
}

Font& Font::operator=(Font&& other) noexcept {
    if (this != &other) {
        if (handle_ != nullptr) ::DeleteObject(handle_);
        handle_ = other.handle_;
        other.handle_ = nullptr;
    }
    return *this;
}

Font windowFont(unsigned dpi) { return makeFont(L"MS Sans Serif", 800, RUSSIAN_CHARSET, dpi); }

Font textBoxFont(unsigned dpi) { return makeFont(L"MS Sans Serif", 975, RUSSIAN_CHARSET, dpi); }

}  // namespace window_win32
