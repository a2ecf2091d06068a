// Runs one filter run from SOURCE to RESULT, without the window, and prints n,
// the scanning method and the peak resident memory. What the benchmark times.
// By default on one thread; with --two-threads, as the program runs it: a
// large source in two halves when two processors are there; with
// --even-if-busy, also while the other processors are busy (the source's
// bytes must still be in memory). It prints how many threads it took.
//
//   filter-bench [--method plain|sse2|avx2|avx512] [--read-block KIB] [--two-threads [--even-if-busy]] SOURCE RESULT
//   filter-bench --methods      # the methods this CPU runs, widest last
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#ifdef _WIN32
#include <windows.h>
#include <psapi.h>
#else
#include <sys/resource.h>
#endif

#include "removal/filter_run.h"
#include "removal/run_failure.h"
#include "texts/failure_texts.h"

namespace {

int usage() {
    std::fputs(
        "usage: filter-bench [--method plain|sse2|avx2|avx512] [--read-block KIB] [--two-threads [--even-if-busy]] "
        "SOURCE RESULT\n"
        "       filter-bench --methods\n",
        stderr);
    return 2;
}

// The process's peak resident memory (its peak working set on Windows).
long peakResidentKiB() {
#ifdef _WIN32
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof counters;
    if (!::GetProcessMemoryInfo(::GetCurrentProcess(), &counters, sizeof counters)) return 0;
    return static_cast<long>(counters.PeakWorkingSetSize / 1024);
#else
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
#endif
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
    bool evenIfBusy = false;
    std::size_t readBlock = 0;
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
        } else if (std::strcmp(argv[first], "--read-block") == 0 && first + 3 < argc) {
            const long kib = std::strtol(argv[first + 1], nullptr, 10);
            if (kib < 4 || kib > (1L << 20)) return usage();
            readBlock = static_cast<std::size_t>(kib) << 10;
            first += 2;
        } else if (std::strcmp(argv[first], "--even-if-busy") == 0) {
            evenIfBusy = true;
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
        if (evenIfBusy) settings.halves.needsAnIdleProcessor = false;
        if (readBlock != 0) settings.sizes.readBlock = readBlock;
        removal::FilterRun run(settings);
        run.openSource(argv[first]);
        run.createResult(argv[first + 1]);
        removal::UnwatchedProgress unwatched;
        const removal::FilterOutcome outcome = run.filterRecords(unwatched);
        // Two threads only where asked for and the program's rule took them.
        std::printf("records %d, method %s, %s, peak resident %ld KiB\n", outcome.kept, removal::scanMethodName(method),
                    outcome.inHalves ? "two threads" : "one thread", peakResidentKiB());
        return 0;
    } catch (const removal::RunFailure& failure) {
        std::fprintf(stderr, "%s\n", texts::failureDescription(failure).c_str());
        return 1;
    }
}
