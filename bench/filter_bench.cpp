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
#include <optional>
#include <sys/resource.h>

#include "removal/filter_run.h"
#include "removal/run_failure.h"

namespace {

std::optional<removal::ScanMethod> methodNamed(const char* name) {
    for (const removal::ScanMethod method : removal::builtScanMethods())
        if (std::strcmp(removal::scanMethodName(method), name) == 0) return method;
    return std::nullopt;
}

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
            const std::optional<removal::ScanMethod> named = methodNamed(argv[first + 1]);
            if (!named) return usage();
            if (!removal::cpuRuns(*named)) {
                std::fprintf(stderr, "this CPU lacks what %s needs: %s\n", argv[first + 1],
                             removal::scanMethodNeeds(*named));
                return 2;
            }
            method = *named;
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
        removal::FilterSizes sizes;
        sizes.scanMethod = method;
        if (!twoThreads) sizes.halvesFrom = static_cast<std::uint64_t>(-1);
        removal::FilterRun run(sizes);
        run.openSource(argv[first]);
        run.createResult(argv[first + 1]);
        const int kept = run.filterRecords();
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
