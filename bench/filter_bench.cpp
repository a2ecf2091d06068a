// Runs one filter run from SOURCE to RESULT, without the window, and prints n,
// the scanning method and the peak resident memory. What the benchmark times.
// By default on one thread; with --two-threads, as the program runs it: a
// large source in two halves when two processors are there.
//
//   filter-bench [--method plain|sse2|avx2|avx512] [--two-threads] SOURCE RESULT
//   filter-bench --methods      # the methods this CPU runs, widest last
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <sys/resource.h>

#include "removal/filter_run.h"
#include "removal/run_failure.h"

namespace {

int usage() {
    std::fputs("usage: filter-bench [--method plain|sse2|avx2|avx512] [--two-threads] SOURCE RESULT\n"
               "       filter-bench --methods\n",
               stderr);
    return 2;
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc == 2 && std::strcmp(argv[1], "--methods") == 0) {
        for (const removal::ScanMethod method : removal::supportedScanMethods())
            std::printf("%s\n", removal::scanMethodName(method));
        return 0;
    }
    removal::ScanMethod method = removal::bestScanMethod();
    bool twoThreads = false;
    int first = 1;
    while (first + 2 < argc) {
        if (std::strcmp(argv[first], "--method") == 0 && first + 3 < argc) {
            const removal::ScanImplementation* named = removal::implementationNamed(argv[first + 1]);
            if (named == nullptr) return usage();
            if (!named->cpuRuns()) {
                std::fprintf(stderr, "this CPU lacks what %s needs: %s\n", named->name, named->needs);
                return 2;
            }
            method = named->method;
            first += 2;
        } else if (std::strcmp(argv[first], "--two-threads") == 0) {
            twoThreads = true;
            first += 1;
        } else {
            return usage();
        }
    }
    if (argc - first != 2) return usage();
    try {
        removal::FilterSettings settings;
        settings.scanMethod = method;
        if (!twoThreads) settings.halves = removal::HalvingPolicy::never();
        removal::FilterRun run(settings);
        run.openSource(argv[first]);
        run.createResult(argv[first + 1]);
        removal::UnwatchedProgress unwatched;
        const int kept = run.filterRecords(unwatched).kept;
        rusage usage{};
        ::getrusage(RUSAGE_SELF, &usage);
        std::printf("records %d, method %s, %s, peak resident %ld KiB\n", kept, removal::scanMethodName(method),
                    twoThreads ? "two threads" : "one thread", usage.ru_maxrss);
        return 0;
    } catch (const removal::RunFailure& failure) {
        std::fprintf(stderr, "%s\n", failure.what());
        return 1;
    }
}
