#include "window_win32/message_pump.h"

#include <algorithm>
#include <vector>

namespace window_win32 {

namespace {

thread_local std::vector<HWND> dialogWindows;

bool isPushButton(HWND control) {
    if (control == nullptr) return false;
    wchar_t className[16]{};
    ::GetClassNameW(control, className, 16);
    if (::lstrcmpiW(className, L"Button") != 0) return false;
    const LONG type = ::GetWindowLongW(control, GWL_STYLE) & BS_TYPEMASK;
    return type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON;
}

// The button Enter may press in this window: the one it names as its
// default, if any (a plain window answers no default at all).
bool isWindowsDefault(HWND root, HWND button) {
    const LRESULT answer = ::SendMessageW(root, DM_GETDEFID, 0, 0);
    return HIWORD(answer) == DC_HASDEFID && LOWORD(answer) == ::GetDlgCtrlID(button);
}

// Tab onto a push button makes it look like the default button, as in a
// dialog; where the window has none, it stays plain.
void keepPlain(HWND root, HWND focus) {
    if (!isPushButton(focus) || isWindowsDefault(root, focus)) return;
    if ((::GetWindowLongW(focus, GWL_STYLE) & BS_TYPEMASK) == BS_DEFPUSHBUTTON)
        ::SendMessageW(focus, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
}

}  // namespace

void addDialogKeys(HWND window) { dialogWindows.push_back(window); }

void removeDialogKeys(HWND window) { std::erase(dialogWindows, window); }

void dispatch(MSG& message) {
    const HWND root = message.hwnd != nullptr ? ::GetAncestor(message.hwnd, GA_ROOT) : nullptr;
    if (root != nullptr && std::ranges::find(dialogWindows, root) != dialogWindows.end()) {
        // Moving the focus with Tab restyles the button it lands on as a
        // default one, so the style alone can't tell: ask the window.
        const HWND focus = ::GetFocus();
        if (message.message == WM_KEYDOWN && message.wParam == VK_RETURN && isPushButton(focus) &&
            !isWindowsDefault(root, focus))
            return;
        if (::IsDialogMessageW(root, &message)) {
            keepPlain(root, ::GetFocus());
            return;
        }
    }
    ::TranslateMessage(&message);
    ::DispatchMessageW(&message);
}

int runMessageLoop() {
    MSG message{};
    while (::GetMessageW(&message, nullptr, 0, 0) > 0) dispatch(message);
    return static_cast<int>(message.wParam);
}

}  // namespace window_win32
