// Every skipped case says so in one place: a line appended to the file that
// DUPLICATES_SKIP_LOG names (label, case, reason, tab-separated), which the
// test command reads at the end to tell skips it expects from skips that
// would hide a fault. Without that variable nothing is written.
#pragma once

#include <string_view>

namespace testing_support {

// The suite's name in the log: DUPLICATES_SKIP_LABEL when set (a suite run
// again as another user), else the program's own name.
void recordSkip(std::string_view program, std::string_view testCase, std::string_view reason);

}  // namespace testing_support
