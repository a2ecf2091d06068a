#pragma once

#include <functional>
#include <thread>

namespace window_core {

// Starts `work` on a thread of its own, off the window's thread. Where no
// thread can be had (the address space or the number of processes used
// up), `work` is done here and now instead, and the thread returned is
// empty: the window waits as for a short run, rather than failing a run
// that can still be made. `work` must not throw.
std::jthread startOrRunHere(const std::function<void()>& work);

}  // namespace window_core
