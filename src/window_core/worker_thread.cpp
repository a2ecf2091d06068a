/*
 * Only thread creation's two failures are caught; the work then runs inline, and a jthread with no
 * thread comes back.
 */
#include "window_core/worker_thread.h"

#include <new>
#include <system_error>

namespace window_core {

std::jthread startOrRunHere(const std::function<void()>& work) {
    try {
        return std::jthread(work);
    } catch (const std::system_error&) {
    } catch (const std::bad_alloc&) {}
    work();
    return {};
}

}  // namespace window_core
