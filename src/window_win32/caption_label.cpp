#include "window_win32/caption_label.h"

#include <string>

namespace window_win32 {

namespace {

constexpr wchar_t labelClass[] = L"Static";

}  // namespace

HWND createCaptionLabel(HWND parent, const wchar_t* caption, int id, HINSTANCE instance) {
    return ::CreateWindowExW(0, labelClass, caption, WS_CHILD | WS_VISIBLE | SS_OWNERDRAW | SS_NOPREFIX, 0, 0, 0, 0,
                             parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance, nullptr);
}

void placeCaptionLabel(HWND label, int left, int top, int width, int height, int room) {
    ::SetWindowLongPtrW(label, GWLP_USERDATA, width);
    ::SetWindowPos(label, nullptr, left, top, width + room, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

bool drawCaptionLabel(const DRAWITEMSTRUCT& item) {
    if (item.CtlType != ODT_STATIC) return false;
    std::wstring text(static_cast<std::size_t>(::GetWindowTextLengthW(item.hwndItem)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(::GetWindowTextW(item.hwndItem, text.data(), static_cast<int>(text.size()))));
    RECT box = item.rcItem;
    ::FillRect(item.hDC, &box, ::GetSysColorBrush(COLOR_BTNFACE));
    const auto font = reinterpret_cast<HFONT>(::SendMessageW(item.hwndItem, WM_GETFONT, 0, 0));
    const HGDIOBJ previous = font != nullptr ? ::SelectObject(item.hDC, font) : nullptr;
    ::SetBkMode(item.hDC, TRANSPARENT);
    ::SetTextColor(item.hDC, ::GetSysColor(COLOR_BTNTEXT));
    // One line, to the top, ending at the caption's right edge, like the
    // labels elsewhere. Placed by the text's own extent: under Wine a text
    // draws a pixel or two wider than it measures, which the room beyond
    // the edge takes.
    SIZE extent{};
    ::GetTextExtentPoint32W(item.hDC, text.c_str(), static_cast<int>(text.size()), &extent);
    const auto right = static_cast<int>(::GetWindowLongPtrW(item.hwndItem, GWLP_USERDATA));
    ::ExtTextOutW(item.hDC, right - extent.cx, box.top, ETO_CLIPPED, &box, text.c_str(),
                  static_cast<UINT>(text.size()), nullptr);
    if (previous != nullptr) ::SelectObject(item.hDC, previous);
    return true;
}

}  // namespace window_win32
