#include "window_win32/message_boxes.h"

#include <commctrl.h>

#include "window_win32/long_word_wrap.h"

namespace window_win32 {

namespace {

// Windows names a box's buttons in its own language, and a box with Yes and
// No ignores Escape. A hook on this thread catches the question as it comes
// up, renames its buttons and makes Escape press "Нет".
thread_local HHOOK questionHook = nullptr;

LRESULT CALLBACK escapeMeansNo(HWND box, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id, DWORD_PTR) {
    if (message == WM_COMMAND && LOWORD(wParam) == IDCANCEL) {
        const HWND no = ::GetDlgItem(box, IDNO);
        return ::SendMessageW(box, WM_COMMAND, MAKEWPARAM(IDNO, BN_CLICKED), reinterpret_cast<LPARAM>(no));
    }
    if (message == WM_NCDESTROY) ::RemoveWindowSubclass(box, escapeMeansNo, id);
    return ::DefSubclassProc(box, message, wParam, lParam);
}

LRESULT CALLBACK catchQuestion(int code, WPARAM wParam, LPARAM lParam) {
    const HHOOK hook = questionHook;
    if (code == HCBT_ACTIVATE) {
        const auto box = reinterpret_cast<HWND>(wParam);
        if (::GetDlgItem(box, IDYES) != nullptr && ::GetDlgItem(box, IDNO) != nullptr) {
            // With their letters, as Windows' own Yes and No have.
            ::SetDlgItemTextW(box, IDYES, L"&Да");
            ::SetDlgItemTextW(box, IDNO, L"&Нет");
            ::SetWindowSubclass(box, escapeMeansNo, 1, 0);
            // Only this box: whatever it opens is left alone.
            ::UnhookWindowsHookEx(hook);
            questionHook = nullptr;
        }
    }
    return ::CallNextHookEx(hook, code, wParam, lParam);
}

// A box's text as wide at most as a comfortable line of the box's font, in
// pixels of the owner's DPI: about 60 characters.
constexpr int widestLineAt96Dpi = 480;

std::wstring wrappedForBox(HWND owner, const std::wstring& text) {
    const unsigned dpi = owner != nullptr ? ::GetDpiForWindow(owner) : ::GetDpiForSystem();
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    if (!::SystemParametersInfoForDpi(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0, dpi)) return text;
    const HFONT font = ::CreateFontIndirectW(&metrics.lfMessageFont);
    const HDC screen = ::GetDC(nullptr);
    const HGDIOBJ previous = ::SelectObject(screen, font);
    const auto measure = [screen](std::wstring_view piece) {
        SIZE size{};
        ::GetTextExtentPoint32W(screen, piece.data(), static_cast<int>(piece.size()), &size);
        return static_cast<int>(size.cx);
    };
    std::wstring wrapped = wrapLongWords(text, ::MulDiv(widestLineAt96Dpi, static_cast<int>(dpi), 96), measure);
    ::SelectObject(screen, previous);
    ::ReleaseDC(nullptr, screen);
    ::DeleteObject(font);
    return wrapped;
}

}  // namespace

void showInfoBox(HWND owner, const std::wstring& text) {
    ::MessageBoxW(owner, wrappedForBox(owner, text).c_str(), applicationTitle, MB_OK);
}

bool askYesNoBox(HWND owner, const std::wstring& text) {
    questionHook = ::SetWindowsHookExW(WH_CBT, catchQuestion, nullptr, ::GetCurrentThreadId());
    const int answer = ::MessageBoxW(owner, wrappedForBox(owner, text).c_str(), applicationTitle,
                                     MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON1);
    if (questionHook != nullptr) {
        ::UnhookWindowsHookEx(questionHook);
        questionHook = nullptr;
    }
    return answer == IDYES;
}

void showFailureBox(HWND owner, const std::wstring& text) {
    ::MessageBoxW(owner, wrappedForBox(owner, text).c_str(), applicationTitle, MB_OK | MB_ICONERROR);
}

}  // namespace window_win32
