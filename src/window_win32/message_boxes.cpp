#include "window_win32/message_boxes.h"

#include <commctrl.h>

#include <algorithm>
#include <cwchar>

#include "window_win32/long_word_wrap.h"
#include "texts/window_texts.h"

namespace window_win32 {

namespace {

// Windows names a box's buttons in its own language, and a box with Yes and
// No ignores Escape. A hook on this thread catches the question as it comes
// up, renames its buttons, makes their letters press them and makes Escape
// press "Нет".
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

// The box's text control, as Windows and Wine number it.
constexpr int boxTextId = 0xFFFF;

// A box's text in lines of at most a comfortable width, in pixels of the
// box's DPI: about 60 characters, less where the screen is narrower.
constexpr int widestLineAt96Dpi = 480;

RECT placeInBox(HWND box, HWND control) {
    RECT place{};
    ::GetWindowRect(control, &place);
    ::MapWindowPoints(HWND_DESKTOP, box, reinterpret_cast<POINT*>(&place), 2);
    return place;
}

// The bottom of the box's text and of the icon beside it, in the box's
// client area: the buttons stand below.
int contentBottom(HWND box, HWND text, int textBottom) {
    int bottom = textBottom;
    for (HWND child = ::GetWindow(box, GW_CHILD); child != nullptr; child = ::GetWindow(child, GW_HWNDNEXT)) {
        const bool icon = child != text && ::SendMessageW(child, STM_GETICON, 0, 0) != 0;
        if (icon) bottom = std::max(bottom, static_cast<int>(placeInBox(box, child).bottom));
    }
    return bottom;
}

// The text control made `width` x `height`; the parts below it (the
// buttons) and the box's frame follow, the buttons centred as before.
void resizeAroundText(HWND box, HWND text, int width, int height) {
    const RECT textPlace = placeInBox(box, text);
    const int before = contentBottom(box, text, textPlace.bottom);
    const int after = contentBottom(box, text, textPlace.top + height);
    const int widthChange = width - (textPlace.right - textPlace.left);
    const int heightChange = after - before;
    for (HWND child = ::GetWindow(box, GW_CHILD); child != nullptr; child = ::GetWindow(child, GW_HWNDNEXT)) {
        const RECT place = placeInBox(box, child);
        if (child == text || place.top < before) continue;
        ::SetWindowPos(child, nullptr, place.left + widthChange / 2, place.top + heightChange, 0, 0,
                       SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    ::SetWindowPos(text, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    RECT frame{};
    ::GetWindowRect(box, &frame);
    ::SetWindowPos(box, nullptr, frame.left - widthChange / 2, frame.top - heightChange / 2,
                   frame.right - frame.left + widthChange, frame.bottom - frame.top + heightChange,
                   SWP_NOZORDER | SWP_NOACTIVATE);
}

// The box's own line breaks replaced by the program's (paths broken only
// after a folder), and the box made as large as its text needs: no larger,
// whatever came before it.
void fitToText(HWND box, const std::wstring& message) {
    const HWND text = ::GetDlgItem(box, boxTextId);
    if (text == nullptr) return;
    const auto dpi = static_cast<int>(::GetDpiForWindow(box));
    const HMONITOR monitor = ::MonitorFromWindow(box, MONITOR_DEFAULTTONEAREST);
    MONITORINFO screen{};
    screen.cbSize = sizeof screen;
    ::GetMonitorInfoW(monitor, &screen);
    RECT frame{}, place{};
    ::GetWindowRect(box, &frame);
    ::GetWindowRect(text, &place);
    const int besideText = (frame.right - frame.left) - (place.right - place.left);
    const int widest = std::min(::MulDiv(widestLineAt96Dpi, dpi, 96),
                                static_cast<int>(screen.rcWork.right - screen.rcWork.left) - besideText);

    // Measured in the font the text control says it has and in the
    // system's message font, the wider of the two: a themed box may draw
    // in the latter.
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    const HFONT messageFont =
        ::SystemParametersInfoForDpi(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0, static_cast<UINT>(dpi))
            ? ::CreateFontIndirectW(&metrics.lfMessageFont)
            : nullptr;
    const auto ownFont = reinterpret_cast<HGDIOBJ>(::SendMessageW(text, WM_GETFONT, 0, 0));
    const HDC dc = ::GetDC(text);
    const HGDIOBJ previous = ::SelectObject(dc, ownFont != nullptr ? ownFont : ::GetStockObject(DEFAULT_GUI_FONT));
    constexpr UINT measuring = DT_CALCRECT | DT_NOPREFIX | DT_EXPANDTABS;
    const auto extentIn = [dc](HGDIOBJ font, std::wstring_view piece, UINT format) {
        if (font != nullptr) ::SelectObject(dc, font);
        RECT extent{};
        ::DrawTextW(dc, piece.data(), static_cast<int>(piece.size()), &extent, format);
        return extent;
    };
    const auto measure = [&](std::wstring_view piece) {
        return static_cast<int>(std::max(extentIn(ownFont, piece, measuring | DT_SINGLELINE).right,
                                         extentIn(messageFont, piece, measuring | DT_SINGLELINE).right));
    };
    const std::wstring lines = wrapLines(message, std::max(widest, 1), measure);
    const RECT inOwn = extentIn(ownFont, lines, measuring);
    const RECT inMessageFont = extentIn(messageFont, lines, measuring);
    const RECT needed{0, 0, std::max(inOwn.right, inMessageFont.right), std::max(inOwn.bottom, inMessageFont.bottom)};
    ::SelectObject(dc, previous);
    ::ReleaseDC(text, dc);
    if (messageFont != nullptr) ::DeleteObject(messageFont);

    ::SetWindowTextW(text, lines.c_str());
    // A pixel to spare: the box's own drawing breaks a line that fills it
    // exactly.
    // Never narrower than the box made it (its buttons need the room). Some
    // room to spare: under Wine a line draws a few pixels wider than it
    // measures, and the box's own drawing would break it again.
    const int spare = static_cast<int>(needed.right) / 32 + 2;
    const int width = std::max(static_cast<int>(place.right - place.left), static_cast<int>(needed.right) + spare);
    resizeAroundText(box, text, width, static_cast<int>(needed.bottom));
}

// The box coming up on this thread: its text and, for a question, the
// buttons' Russian names, letters and Escape.
struct Expected {
    HHOOK hook = nullptr;
    const std::wstring* message = nullptr;
};
thread_local Expected expected;

// Fits the box to its text as it is shown: the box has laid itself out by
// then (Wine activates it halfway through).
LRESULT CALLBACK fitWhenShown(HWND box, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id, DWORD_PTR text) {
    if (message == WM_SHOWWINDOW && wParam != FALSE) {
        ::RemoveWindowSubclass(box, fitWhenShown, id);
        fitToText(box, *reinterpret_cast<const std::wstring*>(text));
    } else if (message == WM_NCDESTROY) {
        ::RemoveWindowSubclass(box, fitWhenShown, id);
    }
    return ::DefSubclassProc(box, message, wParam, lParam);
}

LRESULT CALLBACK catchBox(int code, WPARAM wParam, LPARAM lParam) {
    const HHOOK hook = expected.hook;
    if (code == HCBT_ACTIVATE && expected.message != nullptr) {
        const auto box = reinterpret_cast<HWND>(wParam);
        if (::GetDlgItem(box, boxTextId) != nullptr) {
            if (::GetDlgItem(box, IDYES) != nullptr && ::GetDlgItem(box, IDNO) != nullptr) {
                // With their letters, as Windows' own Yes and No have.
                ::SetDlgItemTextW(box, IDYES, widen(texts::yesCaption).c_str());
                ::SetDlgItemTextW(box, IDNO, widen(texts::noCaption).c_str());
                ::SetWindowSubclass(box, escapeMeansNo, 1, 0);
                for (const int answer : {IDYES, IDNO})
                    ::SetWindowSubclass(::GetDlgItem(box, answer), lettersPress, 1, 0);
            }
            if (::IsWindowVisible(box))
                fitToText(box, *expected.message);
            else
                ::SetWindowSubclass(box, fitWhenShown, 1, reinterpret_cast<DWORD_PTR>(expected.message));
            // Only this box: whatever it opens is left alone.
            ::UnhookWindowsHookEx(hook);
            expected = {};
        }
    }
    return ::CallNextHookEx(hook, code, wParam, lParam);
}

// MessageBoxW with the hook above on the box it shows.
int messageBox(HWND owner, const std::wstring& text, UINT style) {
    expected.message = &text;
    expected.hook = ::SetWindowsHookExW(WH_CBT, catchBox, nullptr, ::GetCurrentThreadId());
    const int answer = ::MessageBoxW(owner, text.c_str(), applicationTitle().c_str(), style);
    if (expected.hook != nullptr) ::UnhookWindowsHookEx(expected.hook);
    expected = {};
    return answer;
}

}  // namespace

void showInfoBox(HWND owner, const std::wstring& text) { messageBox(owner, text, MB_OK); }

bool askYesNoBox(HWND owner, const std::wstring& text) {
    return messageBox(owner, text, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON1) == IDYES;
}

void showFailureBox(HWND owner, const std::wstring& text) { messageBox(owner, text, MB_OK | MB_ICONERROR); }

}  // namespace window_win32
