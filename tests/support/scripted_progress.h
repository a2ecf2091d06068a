#pragma once

#include <cstdint>
#include <vector>

#include "removal/filter/run_progress.h"

namespace testing_support {

// Remembers every report; asks to stop at the `stopAt`-th one (1-based; 0:
// never), or at every one from the point the whole source is read when
// `stopWhenAllRead`.
struct ScriptedProgress : removal::RunProgress {
    int stopAt = 0;
    bool stopWhenAllRead = false;
    std::vector<std::uint64_t> consumed;
    std::vector<std::uint64_t> sizes;

    bool blockRead(std::uint64_t bytesConsumed, std::uint64_t sourceSize) override {
        consumed.push_back(bytesConsumed);
        sizes.push_back(sourceSize);
        if (stopWhenAllRead && bytesConsumed >= sourceSize) return false;
        return stopAt == 0 || static_cast<int>(consumed.size()) != stopAt;
    }
};

}  // namespace testing_support
