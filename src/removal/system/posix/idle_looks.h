#pragma once

// Whether another processor stands idle, from counts of the threads ready to
// run. One look catches, now and then, a thread that runs for a moment (a
// kernel thread, a helper starting or ending), and on two processors one such
// thread is enough to make a quiet machine look busy. A program that keeps a processor busy is seen at every look; so
// a few looks, a pause apart, and the first that finds a processor free
// decides.

namespace removal::system::posix {

constexpr int idleLooks = 5;

// `runnableNow()`: threads of the whole system ready to run, the caller's
// own included; 0 or less when that can't be told. `pause()` waits between
// looks.
template <class RunnableNow, class Pause>
bool anotherIdleAtSomeLook(int usableProcessors, RunnableNow runnableNow, Pause pause, int looks = idleLooks) {
    for (int look = 0; look < looks; ++look) {
        if (look > 0) pause();
        const int runnable = runnableNow();
        if (runnable <= 0) return false;
        if (usableProcessors - (runnable - 1) >= 2) return true;
    }
    return false;
}

}  // namespace removal::system::posix
