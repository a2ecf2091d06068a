#pragma once

#include <optional>
#include <string>

#include "removal/removal_command.h"
#include "removal/run_failure.h"

namespace testing_support {

// The sample source of the command tests, and what the removal makes of it.
inline const std::string sampleSource = "H\r\nWP,1,a,b,c,\r\nWP,2,a,b,c,\r\nWP,3,a,b,d,\r\n";
inline const std::string sampleResult = "H\r\nWP,1,a,b,c,\r\nWP,3,a,b,d,\r\n";

// How a press of the button ended: the failure that would reach the general
// failure report, if any, with its description.
struct CommandOutcome {
    std::optional<removal::FailureKind> failure;
    std::string description;
};

inline CommandOutcome runCatchingFailure(removal::RemovalView& view) {
    CommandOutcome outcome;
    try {
        removal::runRemoval(view);
    } catch (const removal::RunFailure& raised) {
        outcome.failure = raised.kind();
        outcome.description = raised.what();
    }
    return outcome;
}

}  // namespace testing_support
