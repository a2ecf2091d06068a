#pragma once

#include <exception>
#include <string>

#include "removal/run_failure.h"

namespace texts {

// The kind in words, as the failure report names it ("Исходный файл не найден", ...).
const char* failureKindTitle(removal::FailureKind kind) noexcept;

// What the failure is, for the user: Russian, UTF-8, made from its fields.
// A file is named as typed, and a relative one with the folder it was taken
// in, the working folder.
std::string failureDescription(const removal::RunFailure& failure);

// The general failure report's text for what ended a run: the kind of a
// RunFailure and its description, or an unforeseen failure with what it
// says, if anything. The window shows it, then closes.
std::string failureReport(const std::exception_ptr& failure);

// What the report adds below it.
inline constexpr char programWillCloseText[] = "\n\nПрограмма будет закрыта.";

// The system's own text for an error number, in the user's language, always
// as UTF-8.
std::string systemErrorText(int errorNumber);

}  // namespace texts
