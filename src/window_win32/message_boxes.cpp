#include "window_win32/message_boxes.h"

#include <commctrl.h>

#include <cwchar>

#include "window_win32/long_word_wrap.h"
#include "texts/window_texts.h"

namespace window_win32 {

namespace {

// Windows names a box's buttons in its own language, and a box with Yes and
// No ignores Escape. A hook on this thread catches the question as it comes
// up, renames its buttons, makes their letters press them and makes Escape
// press "Нет".
thread_local HHOOK questionHook = nullptr;

LRESULT CALLBACK escapeMeansNo(HWND box, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id, DWORD_PTR) {
    if (message == WM_COMMAND && LOWORD(wParam) == IDCANCEL) {
        const HWND no = ::GetDlgItem(box, IDNO);
        return ::SendMessageW(box, WM_COMMAND, MAKEWPARAM(IDNO, BN_CLICKED), reinterpret_cast<LPARAM>(no));
    }
    if (message == WM_NCDESTROY) ::RemoveWindowSubclass(box, escapeMeansNo, id);
    return ::DefSubclassProc(box, message, wParam, lParam);
}

wchar_t upper(wchar_t letter) {
    return static_cast<wchar_t>(reinterpret_cast<UINT_PTR>(::CharUpperW(reinterpret_cast<LPWSTR>(letter))));
}

// The letter after the '&' in a button's text, in upper case; 0 without one.
wchar_t letterOf(HWND button) {
    wchar_t text[32]{};
    ::GetWindowTextW(button, text, 32);
    const wchar_t* amp = std::wcschr(text, L'&');
    return amp != nullptr && amp[1] != L'\0' ? upper(amp[1]) : L'\0';
}

// A letter typed on a button of the box, alone or with Alt, presses the
// button it names. Windows' dialog keys do this before the button sees the
// letter; Wine's take a Cyrillic letter in upper case only, so there the
// key without Shift ("д", "н") answered nothing.
LRESULT CALLBACK lettersPress(HWND button, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id, DWORD_PTR) {
    if (message == WM_CHAR || message == WM_SYSCHAR) {
        const HWND box = ::GetParent(button);
        const wchar_t typed = upper(static_cast<wchar_t>(wParam));
        for (const int answer : {IDYES, IDNO}) {
            const HWND named = ::GetDlgItem(box, answer);
            if (named != nullptr && letterOf(named) == typed)
                return ::SendMessageW(box, WM_COMMAND, MAKEWPARAM(answer, BN_CLICKED), reinterpret_cast<LPARAM>(named));
        }
    }
    if (message == WM_NCDESTROY) ::RemoveWindowSubclass(button, lettersPress, id);
    return ::DefSubclassProc(button, message, wParam, lParam);
}

LRESULT CALLBACK catchQuestion(int code, WPARAM wParam, LPARAM lParam) {
    const HHOOK hook = questionHook;
    if (code == HCBT_ACTIVATE) {
        const auto box = reinterpret_cast<HWND>(wParam);
        if (::GetDlgItem(box, IDYES) != nullptr && ::GetDlgItem(box, IDNO) != nullptr) {
            // With their letters, as Windows' own Yes and No have.
            ::SetDlgItemTextW(box, IDYES, widen(texts::yesCaption).c_str());
            ::SetDlgItemTextW(box, IDNO, widen(texts::noCaption).c_str());
            ::SetWindowSubclass(box, escapeMeansNo, 1, 0);
            for (const int answer : {IDYES, IDNO}) ::SetWindowSubclass(::GetDlgItem(box, answer), lettersPress, 1, 0);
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
    ::MessageBoxW(owner, wrappedForBox(owner, text).c_str(), applicationTitle().c_str(), MB_OK);
}

bool askYesNoBox(HWND owner, const std::wstring& text) {
    questionHook = ::SetWindowsHookExW(WH_CBT, catchQuestion, nullptr, ::GetCurrentThreadId());
    const int answer = ::MessageBoxW(owner, wrappedForBox(owner, text).c_str(), applicationTitle().c_str(),
                                     MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON1);
    if (questionHook != nullptr) {
        ::UnhookWindowsHookEx(questionHook);
        questionHook = nullptr;
    }
    return answer == IDYES;
}

void showFailureBox(HWND owner, const std::wstring& text) {
    ::MessageBoxW(owner, wrappedForBox(owner, text).c_str(), applicationTitle().c_str(), MB_OK | MB_ICONERROR);
}

}  // namespace window_win32
