// A whole filter run, with read blocks, short reads and a write buffer of
// sizes taken from the input, with every scanning method that the CPU runs,
// and once more in two halves on two threads, against the simple removal:
// the same result bytes and the same outcome.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "oracle/simple_removal.h"
#include "removal/filter_run.h"
#include "removal/run_failure.h"
#include "support/memory_streams.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3) return 0;
    std::vector<std::size_t> pieces;
    if (data[0] != 0) pieces = {data[0], 1u + data[0] % 7u, 300};
    const std::size_t readBlock = 1u + data[1] * 3u;
    const std::size_t writeBuffer = 1u + data[2] * 5u;
    const std::string bytes(reinterpret_cast<const char*>(data) + 3, size - 3);

    const oracle::Outcome expected = oracle::removeDuplicates(bytes);
    static removal::KeyTable keys;  // one table, emptied for each run: allocating it costs more than a run
    static const std::vector<removal::ScanMethod> methods = removal::supportedScanMethods();
    // One run with the given sizes; without the source's size it stays on one thread.
    const auto expectSameOutcome = [&](const removal::FilterSettings& settings, bool knowTheSize) {
        testing_support::MemorySource source(bytes, pieces);
        testing_support::MemorySink sink;
        keys.clear();
        removal::UnwatchedProgress unwatched;
        std::optional<removal::FailureKind> failure;
        int kept = 0;
        try {
            kept = removal::filterSource(source, sink, keys, unwatched, knowTheSize ? source.size() : 0, settings).kept;
        } catch (const removal::RunFailure& raised) {
            failure = raised.kind();
        }
        if (failure != expected.failure) __builtin_trap();
        if (sink.bytes() != expected.result) __builtin_trap();
        if (!failure && kept != expected.kept) __builtin_trap();
    };
    for (const removal::ScanMethod method : methods) expectSameOutcome({{readBlock, writeBuffer}, method, {}}, false);

    // In halves, whatever the size, with stretches and a limit on the second
    // half's kept bytes also from the input.
    removal::FilterSettings halves{{readBlock, writeBuffer}, methods.back(), {}};
    halves.halves.from = 0;
    halves.halves.needsAnIdleProcessor = false;
    halves.halves.stretch = data[1] * 7u;
    halves.halves.keptBytesLimit = 1u + data[2] * 11u;
    expectSameOutcome(halves, true);
    return 0;
}
