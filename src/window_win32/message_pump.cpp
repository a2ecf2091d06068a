#include "window_win32/message_pump.h"

#include <algorithm>
#include <vector>

namespace window_win32 {

namespace {

thread_local std::vector<HWND> dialogWindows;

bool isPlainPushButton(HWND control) {
    if (control == nullptr) return false;
    wchar_t className[16]{};
    ::GetClassNameW(control, className, 16);
    if (::lstrcmpiW(className, L"Button") != 0) return false;
    return (::GetWindowLongW(control, GWL_STYLE) & BS_TYPEMASK) == BS_PUSHBUTTON;
}

}  // namespace

void addDialogKeys(HWND window) { dialogWindows.push_back(window); }

void removeDialogKeys(HWND window) { std::erase(dialogWindows, window); }

void dispatch(MSG& message) {
    const HWND root = message.hwnd != nullptr ? ::GetAncestor(message.hwnd, GA_ROOT) : nullptr;
    if (root != nullptr && std::ranges::find(dialogWindows, root) != dialogWindows.end()) {
        if (message.message == WM_KEYDOWN && message.wParam == VK_RETURN && isPlainPushButton(::GetFocus()))
            return;
        if (::IsDialogMessageW(root, &message)) return;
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
