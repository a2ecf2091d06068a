#include "window_win32/run_loop.h"

#include "window_win32/message_pump.h"

namespace window_win32 {

namespace {

// The look of the loop running now; a thread's timer can't carry it.
thread_local const std::function<void()>* currentLook = nullptr;

void CALLBACK lookNow(HWND, UINT, UINT_PTR, DWORD) {
    if (currentLook != nullptr) (*currentLook)();
}

bool isClientInput(UINT message) {
    return (message >= WM_KEYFIRST && message <= WM_KEYLAST) || (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) ||
           message == WM_DROPFILES;
}

// Keys, clicks and drops meant for the window or its controls; its frame
// still moves and closes it.
bool blocked(HWND window, const MSG& message) {
    return message.hwnd != nullptr && isClientInput(message.message) && ::GetAncestor(message.hwnd, GA_ROOT) == window;
}

}  // namespace

void waitWhileRunning(HWND window, HANDLE wake, std::chrono::milliseconds lookEvery, const std::function<void()>& look,
                      const std::function<bool()>& finished) {
    const std::function<void()>* const outer = currentLook;
    currentLook = &look;
    const UINT_PTR timer = ::SetTimer(nullptr, 0, static_cast<UINT>(lookEvery.count()), &lookNow);
    bool quit = false;
    int quitStatus = 0;
    while (!finished()) {
        ::MsgWaitForMultipleObjectsEx(1, &wake, INFINITE, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
        MSG message{};
        while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message == WM_QUIT) {
                quit = true;
                quitStatus = static_cast<int>(message.wParam);
            } else if (!blocked(window, message)) {
                dispatch(message);
            }
        }
    }
    ::KillTimer(nullptr, timer);
    currentLook = outer;
    if (quit) ::PostQuitMessage(quitStatus);
}

}  // namespace window_win32
