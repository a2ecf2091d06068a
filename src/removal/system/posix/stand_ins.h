#pragma once

// The named files a run makes where a file can't be made without a name:
// short names of one shape in every folder, locked for as long as their run
// lives, so that the next run in that folder knows what a killed run left
// for what it is and removes it. POSIX and Linux.

#include <string>

#include "removal/system/platform_calls.h"

namespace removal::system::posix {

// A fresh name of that shape; empty where the system has no random source.
std::string freshStandInName();
// A new file in the open folder `folder` under a fresh name, for reading
// and writing, for this user alone (0600), locked, and still under that
// name once locked (a sweep may have taken the name in between).
Error createStandIn(int folder, File& file, std::string& name);
// Removes from the open folder `folder` the files of that shape that killed
// runs left: this user's regular files that no live run holds, still under
// the name they were found by. Quiet: what can't go stays.
void removeStaleStandIns(int folder) noexcept;

}  // namespace removal::system::posix
