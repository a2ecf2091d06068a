#pragma once

// Runs one removal through the platform's Recorder and checks every crash point
// of it: at each, the states a power cut may leave (CrashPoint), drawn where
// there are too many, against what the run promises of the source and the
// result.

#include <cstdint>
#include <optional>
#include <string>

#include "effects.h"
#include "removal/run_failure.h"

namespace crash_tests {

struct RunKind {
    const char* name;
    bool oldResult = true;
    bool secondName = false;            // the old result has another name: written in place
    std::optional<std::uint64_t> room;  // bytes the disk has for new files
    bool inHalves = false;              // a second thread takes the source's second half
    int stopAfterBlocks = -1;           // the user stops the run there
};

struct Exploration {
    std::uint64_t points = 0;  // crash points, the run's end among them
    std::uint64_t states = 0;  // states checked
    std::uint64_t broken = 0;  // states that break a promise
    std::string firstBroken;   // what the first of them was
    std::string ending;        // how the run ended
    bool inHalves = false;
};

// `statesPerPoint`: every state of a point where it has at most that many,
// else that many drawn with a fixed seed.
Exploration explore(const RunKind& kind, SkippedSync skipped, std::uint64_t statesPerPoint);

}  // namespace crash_tests
