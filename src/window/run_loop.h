#pragma once

#include <chrono>
#include <functional>

class QWidget;

namespace window {

// The window's events while a run works on a thread of its own: painting
// and the desktop's liveness checks go on, but the window and its controls
// take no user input. Calls `look` every `lookEvery` and returns once
// `finished()` is true, looked at after every event; it goes on even after
// the application has been asked to quit, so that nothing ends in the middle
// of a write. Once `dialog()` gives a progress dialog, a click on the window
// gives the dialog its place back, and Escape pressed there still cancels.
void waitWhileRunning(QWidget& window, const std::function<QWidget*()>& dialog, std::chrono::milliseconds lookEvery,
                      const std::function<void()>& look, const std::function<bool()>& finished);

}  // namespace window
