/*
 * Relaxed atomics carry the run's figures and the stop request between the run's thread and the
 * window's.
 */
#include "window_core/shared_progress.h"

namespace window_core {

bool SharedProgress::blockRead(std::uint64_t bytesConsumed, std::uint64_t sourceSize) {
    sourceSize_.store(sourceSize, std::memory_order_relaxed);
    bytesConsumed_.store(bytesConsumed, std::memory_order_relaxed);
    return !stopAsked();
}

}  // namespace window_core
