// Runs one filter run from SOURCE to RESULT, without the window, and prints n,
// the scanning method and the peak resident memory. What the benchmark times.
//
//   filter-bench [--method plain|sse2|avx2|avx512] SOURCE RESULT
//   filter-bench --methods      # the methods this CPU runs, widest last
#include <cstdio>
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
    std::fputs("usage: filter-bench [--method plain|sse2|avx2|avx512] SOURCE RESULT\n"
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
    int first = 1;
    if (argc == 5 && std::strcmp(argv[1], "--method") == 0) {
        const std::optional<removal::ScanMethod> named = methodNamed(argv[2]);
        if (!named) return usage();
        if (!removal::cpuRuns(*named)) {
            std::fprintf(stderr, "this CPU lacks what %s needs: %s\n", argv[2], removal::scanMethodNeeds(*named));
            return 2;
        }
        method = *named;
        first = 3;
    } else if (argc != 3) {
        return usage();
    }
    try {
        removal::FilterSizes sizes;
        sizes.scanMethod = method;
        removal::FilterRun run(sizes);
        run.openSource(argv[first]);
        run.createResult(argv[first + 1]);
        const int kept = run.filterRecords();
        rusage usage{};
        ::getrusage(RUSAGE_SELF, &usage);
        std::printf("records %d, method %s, peak resident %ld KiB\n", kept, removal::scanMethodName(method),
                    usage.ru_maxrss);
        return 0;
    } catch (const removal::RunFailure& failure) {
        std::fprintf(stderr, "%s\n", failure.what());
        return 1;
    }
}
