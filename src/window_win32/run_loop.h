#pragma once

#include <windows.h>

#include <chrono>
#include <functional>

namespace window_win32 {

// The thread's messages while a run works on a thread of its own, so that
// Windows never calls the window "not responding": the window takes no input
// but to its frame (it can be moved, and closing it stops the run). Calls
// `look` every `lookEvery` and returns once `finished()` is true, looked at
// whenever `wake` is set; it goes on past WM_QUIT, which is passed on
// afterwards, so that nothing ends in the middle of a write.
void waitWhileRunning(HWND window, HANDLE wake, std::chrono::milliseconds lookEvery, const std::function<void()>& look,
                      const std::function<bool()>& finished);

}  // namespace window_win32
