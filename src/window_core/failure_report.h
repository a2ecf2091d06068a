#pragma once

#include <exception>
#include <string>

namespace window_core {

// The general failure report's text (UTF-8) for what ended a run: the kind
// of a RunFailure and its description, or an unforeseen failure with what it
// says, if anything. The window shows it, then closes.
std::string failureReportText(const std::exception_ptr& failure);

// What the report adds below it.
inline constexpr char programWillCloseText[] = "\n\nПрограмма будет закрыта.";

}  // namespace window_core
