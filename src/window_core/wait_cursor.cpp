/*
 * shown_ makes suspend and resume idempotent: show runs only on a change, and destruction leaves
 * the ordinary cursor.
 */
#include "window_core/wait_cursor.h"

#include <utility>

namespace window_core {

WaitCursor::WaitCursor(std::function<void(bool wait)> show) : show_(std::move(show)) { resume(); }

WaitCursor::~WaitCursor() { suspend(); }

void WaitCursor::suspend() {
    if (!shown_) return;
    shown_ = false;
    show_(false);
}

void WaitCursor::resume() {
    if (shown_) return;
    shown_ = true;
    show_(true);
}

}  // namespace window_core
