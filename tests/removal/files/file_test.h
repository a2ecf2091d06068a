#pragma once

// What the tests of runs on real files share: a temporary folder and its
// files' bytes, the sample and generated lines, runs in a process of their
// own. A test file takes the names with `using namespace removal_tests;`.

#include "child_run.h"
#include "record_lines.h"
#include "support/command_outcome.h"
#include "support/temp_folder.h"

namespace removal_tests {

using testing_support::readFile;
using testing_support::sampleResult;
using testing_support::sampleSource;
using testing_support::TempFolder;
using testing_support::writeFile;

}  // namespace removal_tests
