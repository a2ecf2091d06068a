#pragma once

#include <atomic>
#include <cstdint>

#include "removal/filter/run_progress.h"

namespace window_core {

// What the run tells, shared between the thread that runs it and the window's.
class SharedProgress final : public removal::RunProgress {
public:
    bool blockRead(std::uint64_t bytesConsumed, std::uint64_t sourceSize) override;
    std::uint64_t bytesConsumed() const noexcept { return bytesConsumed_.load(std::memory_order_relaxed); }
    std::uint64_t sourceSize() const noexcept { return sourceSize_.load(std::memory_order_relaxed); }
    void askToStop() noexcept { stop_.store(true, std::memory_order_relaxed); }
    bool stopAsked() const noexcept { return stop_.load(std::memory_order_relaxed); }

private:
    std::atomic<std::uint64_t> bytesConsumed_{0};
    std::atomic<std::uint64_t> sourceSize_{0};
    std::atomic<bool> stop_{false};
};

}  // namespace window_core
