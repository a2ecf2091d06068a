#pragma once

// Windows' rules for the calls that change a folder's names, where one call
// is more than one change or puts its change on the disk itself
// (windows_rules.cpp, with the rest of Windows' rules).

#include <string>
#include <vector>

#include "effects.h"

namespace crash_tests {

// The changes of names that ReplaceFileW(replaced, replacement) makes, in
// their order: `replacement` names `replacementFile` before the call.
std::vector<Effect> replaceFileSteps(const std::string& replaced, const std::string& replacement,
                                     Inode replacementFile);

// Whether MoveFileExW with these flags has put the move on the disk when it
// returns.
bool moveIsOnDiskWhenDone(unsigned long flags);

}  // namespace crash_tests
