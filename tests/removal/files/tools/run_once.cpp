// One filter run from the command line, for tests that need a run in a
// process of its own: killed at a chosen moment, run as another user, or
// paused between its steps while the test changes the files.
//
//   run_once SOURCE RESULT [--pause-before-create] [--pause-before-filter] [--pause-at-half]
//            [--memory-headroom KIB]
//
// A pause says the run's process number and waits for a line on standard
// input; at half the source, the line
// "stop" asks the run to stop there, as Отмена does. Prints "ok N" on
// success, or the failure's title and description on standard error and
// exits with 1; a stopped run exits with 3 where the result was left as it
// was, with 4 where it holds the lines written before the stop. With a
// headroom, the run's address space is limited to what the process has
// mapped at its start and that many KiB more; memory that runs out is told
// on standard error as "out of memory: " and what the result holds ("as
// before", "none made", "whole lines"), with exit code 5.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <new>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

#include "removal/filter_run.h"
#include "removal/run_failure.h"
#include "texts/failure_texts.h"

namespace {

void pauseIf(bool wanted, const char* step) {
    if (!wanted) return;
    std::cout << "paused " << step << " (pid " << ::getpid() << ")" << std::endl;
    std::string line;
    std::getline(std::cin, line);
}

// Pauses once, when half the source has been read.
class PauseAtHalf final : public removal::RunProgress {
public:
    bool blockRead(std::uint64_t bytesConsumed, std::uint64_t sourceSize) override {
        if (paused_ || bytesConsumed < sourceSize / 2) return true;
        paused_ = true;
        std::cout << "paused at half (pid " << ::getpid() << ")" << std::endl;
        std::string line;
        std::getline(std::cin, line);
        return line != "stop";
    }

private:
    bool paused_ = false;
};

// What the process has mapped now, in KiB.
std::uint64_t mappedKib() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmSize:", 0) == 0) return std::strtoull(line.c_str() + 7, nullptr, 10);
    return 0;
}

const char* stateName(removal::ResultState state) {
    switch (state) {
    case removal::ResultState::AsBefore: return "as before";
    case removal::ResultState::NoneMade: return "none made";
    case removal::ResultState::WholeLines: return "whole lines";
    case removal::ResultState::NewLinesThenOldTail: return "new lines then old tail";
    case removal::ResultState::Complete: return "complete";
    }
    return "?";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::cerr << "usage: run_once SOURCE RESULT [--pause-before-create] [--pause-before-filter] "
                     "[--pause-at-half]\n";
        return 2;
    }
    bool pauseBeforeCreate = false;
    bool pauseBeforeFilter = false;
    bool pauseAtHalf = false;
    for (int k = 3; k < argc; ++k) {
        if (std::strcmp(argv[k], "--pause-before-create") == 0) pauseBeforeCreate = true;
        if (std::strcmp(argv[k], "--pause-before-filter") == 0) pauseBeforeFilter = true;
        if (std::strcmp(argv[k], "--pause-at-half") == 0) pauseAtHalf = true;
        if (std::strcmp(argv[k], "--memory-headroom") == 0 && k + 1 < argc) {
            const rlimit limit{(mappedKib() + std::strtoull(argv[k + 1], nullptr, 10)) * 1024, RLIM_INFINITY};
            if (::setrlimit(RLIMIT_AS, &limit) != 0) return 2;
        }
    }
    try {
        removal::FilterRun run;
        run.openSource(argv[1]);
        pauseIf(pauseBeforeCreate, "before create");
        run.createResult(argv[2]);
        pauseIf(pauseBeforeFilter, "before filter");
        removal::UnwatchedProgress unwatched;
        PauseAtHalf atHalf;
        const removal::FilterOutcome outcome =
            run.filterRecords(pauseAtHalf ? static_cast<removal::RunProgress&>(atHalf) : unwatched);
        if (outcome.cancelled) return outcome.resultUntouched ? 3 : 4;
        std::cout << "ok " << outcome.kept << std::endl;
        return 0;
    } catch (const removal::RunFailure& failure) {
        std::cerr << texts::failureKindTitle(failure.kind()) << ". " << texts::failureDescription(failure)
                  << "\nresult: " << stateName(failure.resultState()) << std::endl;
        return 1;
    } catch (const removal::RunOutOfMemory& failure) {
        std::cerr << "out of memory: " << stateName(failure.state()) << std::endl;
        return 5;
    } catch (const std::bad_alloc&) {
        // Before the filter: nothing written yet.
        std::cerr << "out of memory: as before" << std::endl;
        return 5;
    }
}
