#pragma once

// The seam for the fault runs: a System that forwards each call to another
// (the platform's) unless the fault plan has it fail. Calls that touch no
// file are not the System's and pass by it.

#include "removal/system/system.h"

namespace removal_tests {

// The one fault seam, wrapping the platform's System and consulting faultPlan().
removal::system::System& faultySystem();

}  // namespace removal_tests
