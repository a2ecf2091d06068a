// The line reader, fed in blocks and short reads of sizes taken from the
// input, with every scanning method that the CPU runs, against the simple line cutter; and the
// commas it reports for each line against a plain count.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "oracle/simple_removal.h"
#include "removal/record_file/line_reader.h"
#include "support/memory_streams.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3) return 0;
    const std::size_t blockSize = 1 + data[0] % 130;
    const std::vector<std::size_t> pieces = {1u + data[1] % 67u, 1u + data[2] % 5u, 64, 1};
    const std::string bytes(reinterpret_cast<const char*>(data) + 3, size - 3);
    const std::vector<std::string> expected = oracle::splitLines(bytes);

    for (const removal::ScanMethod method : removal::supportedScanMethods()) {
        testing_support::MemorySource source(bytes, pieces);
        removal::LineReader reader(source, blockSize, method);
        std::size_t count = 0;
        // As the filter reads: lines that end in the block, then one of any
        // length, whose rest streams when its start is not whole.
        const auto check = [&](std::string_view start, bool whole) {
            if (count >= expected.size()) __builtin_trap();
            const std::string& wanted = expected[count];
            if (!whole && start.size() != removal::LineReader::decidingPrefix) __builtin_trap();
            if (wanted.compare(0, start.size(), start) != 0) __builtin_trap();
            removal::FirstCommas commas;
            reader.firstCommas(commas);
            std::size_t found = 0;
            for (std::size_t i = 0; i < start.size() && found < 5; ++i) {
                if (start[i] != ',') continue;
                if (found >= commas.count || commas.index[found] != i) __builtin_trap();
                ++found;
            }
            if (found != commas.count) __builtin_trap();
            std::string line(start);
            if (!whole) reader.streamRest([&line](std::string_view piece) {
                line += piece;
                return true;
            });
            if (line != wanted) __builtin_trap();
            ++count;
            if (reader.lineNumber() != count) __builtin_trap();
        };
        for (;;) {
            removal::LineStart start;
            while (reader.nextLineInBlock(start.bytes)) check(start.bytes, true);
            if (!reader.nextLine(start)) break;
            check(start.bytes, start.whole);
        }
        if (count != expected.size()) __builtin_trap();
    }
    return 0;
}
