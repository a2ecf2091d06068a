// The record filter through its sink: what it hands on, with which line
// numbers, and a sink that stops it.
#include "removal/filter/record_filter.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "removal/record_file/key_table.h"
#include "support/memory_streams.h"

namespace {

using removal::Flow;
using removal::LineReader;
using removal::LineStart;

// Collects what the filter keeps, and stops it after `stopAfter` lines.
class CollectingSink final : public removal::RecordSink {
public:
    // The default stopAfter is the largest size_t, so a default sink never asks the filter to
    // stop.
    explicit CollectingSink(std::size_t stopAfter = static_cast<std::size_t>(-1)) : stopAfter_(stopAfter) {}

    std::vector<std::pair<std::uint64_t, std::string>> lines;

    // Whole lines also go through beginLine and endLine, so a line handed on in one piece and a
    // line handed on in several are recorded and counted alike.
    Flow keep(std::string_view line, std::uint64_t lineNumber) override {
        beginLine(line, lineNumber);
        return endLine();
    }
    void beginLine(std::string_view start, std::uint64_t lineNumber) override {
        lines.emplace_back(lineNumber, std::string(start));
    }
    // Appends to the last line begun, so a record streamed in pieces ends up as one string.
    void continueLine(std::string_view piece) override { lines.back().second += piece; }
    // With stopAfter set to 2, the first line ends with Continue and the second with Stop.
    Flow endLine() override { return lines.size() >= stopAfter_ ? Flow::Stop : Flow::Continue; }

private:
    std::size_t stopAfter_;
};

struct Decided {
    Flow flow;
    std::vector<std::pair<std::uint64_t, std::string>> lines;
};

// The sink is a copy held here, and the lines returned are the ones that this copy collected.
Decided decide(const std::string& source, std::size_t blockSize, CollectingSink sink = CollectingSink()) {
    testing_support::MemorySource input(source);
    removal::KeyTable keys;
    removal::RecordFilter filter(sink, keys);
    LineReader reader(input, blockSize);
    LineStart header;
    EXPECT_TRUE(reader.nextLine(header));
    Flow flow = filter.keepHeader(header, reader);
    if (flow == Flow::Continue) flow = removal::decideLines(reader, filter);
    return {flow, sink.lines};
}

const std::string longTail(5000, 't');
const std::string source = "H\r\nX\r\nWP,1,a,b,c,\r\nWP,2,a,b,c,\r\nWP,3,a,b,d," + longTail + "\r\nwp,4\r\nWP,5,e,f,g,";

class RecordFilterBlocks : public ::testing::TestWithParam<std::size_t> {};

TEST_P(RecordFilterBlocks, HandsOnTheHeaderAndEachNewKeyWithItsLineNumber) {
    const Decided decided = decide(source, GetParam());
    EXPECT_EQ(decided.flow, Flow::Continue);
    const std::vector<std::pair<std::uint64_t, std::string>> expected = {
        {1, "H"}, {3, "WP,1,a,b,c,"}, {5, "WP,3,a,b,d," + longTail}, {7, "WP,5,e,f,g,"}};
    EXPECT_EQ(decided.lines, expected);
}

TEST_P(RecordFilterBlocks, ASinkThatStopsEndsTheFilterAtItsLine) {
    // Even at 4, which is every line handed on, the flow is Stop, because the sink returns Stop
    // when its fourth line ends.
    for (std::size_t stopAfter = 1; stopAfter <= 4; ++stopAfter) {
        const Decided decided = decide(source, GetParam(), CollectingSink(stopAfter));
        EXPECT_EQ(decided.flow, Flow::Stop) << stopAfter;
        EXPECT_EQ(decided.lines.size(), stopAfter);
    }
}

// Blocks that cut the long record, and ones that hold the whole source.
INSTANTIATE_TEST_SUITE_P(Sizes, RecordFilterBlocks, ::testing::Values(7, 64, 4096, 1 << 16));

}  // namespace
