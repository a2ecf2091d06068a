// One filter run from the command line, for tests that need a run in a
// process of its own: killed at a chosen moment, run as another user, or
// paused between its steps while the test changes the files.
//
//   run_once SOURCE RESULT [--pause-before-create] [--pause-before-filter]
//
// A pause waits for a line on standard input. Prints "ok N" on success, or
// the failure's title and description on standard error and exits with 1.
#include <cstring>
#include <iostream>
#include <string>

#include "removal/filter_run.h"
#include "removal/run_failure.h"

namespace {

void pauseIf(bool wanted, const char* step) {
    if (!wanted) return;
    std::cout << "paused " << step << std::endl;
    std::string line;
    std::getline(std::cin, line);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::cerr << "usage: run_once SOURCE RESULT [--pause-before-create] [--pause-before-filter]\n";
        return 2;
    }
    bool pauseBeforeCreate = false;
    bool pauseBeforeFilter = false;
    for (int k = 3; k < argc; ++k) {
        if (std::strcmp(argv[k], "--pause-before-create") == 0) pauseBeforeCreate = true;
        if (std::strcmp(argv[k], "--pause-before-filter") == 0) pauseBeforeFilter = true;
    }
    try {
        removal::FilterRun run;
        run.openSource(argv[1]);
        pauseIf(pauseBeforeCreate, "before create");
        run.createResult(argv[2]);
        pauseIf(pauseBeforeFilter, "before filter");
        removal::UnwatchedProgress unwatched;
        const int kept = run.filterRecords(unwatched).kept;
        std::cout << "ok " << kept << std::endl;
        return 0;
    } catch (const removal::RunFailure& failure) {
        std::cerr << removal::failureKindTitle(failure.kind()) << ". " << failure.what() << std::endl;
        return 1;
    }
}
