#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "removal/removal_command.h"
#include "texts/failure_texts.h"
#include "removal/run_failure.h"
#include "support/fake_view.h"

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
        outcome.description = texts::failureDescription(raised);
    }
    return outcome;
}

// A press of the button with both paths typed (as UTF-8, as a window hands
// them over) and the check box ticked, so that no question is asked.
inline CommandOutcome runTicked(const std::filesystem::path& source, const std::filesystem::path& result) {
    const auto typed = [](const std::filesystem::path& path) {
        const std::u8string text = path.u8string();
        return std::string(text.begin(), text.end());
    };
    FakeView view;
    view.texts[0] = typed(source);
    view.texts[1] = typed(result);
    view.overwrite = removal::OverwriteRule::WithoutAsking;
    return runCatchingFailure(view);
}

}  // namespace testing_support
