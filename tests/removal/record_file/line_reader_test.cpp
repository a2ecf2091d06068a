/*
 * Checks that LineReader cuts a byte stream into lines where a carriage return, or a carriage
 * return followed by its line feed, ends a line and a lone line feed is an ordinary byte. Each
 * case is read through nextLine alone, and again through nextLineInBlock followed by nextLine. The
 * lines must match the case's list for each listed block size and each scan method the processor
 * runs. A line too long to come whole is rebuilt by streaming its rest after its start. Further
 * tests compare the commas the block marks find with those found in the line itself, and each scan
 * method's marks with the plain method's.
 */
#include "removal/record_file/line_reader.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include <algorithm>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "support/memory_streams.h"

namespace {

using namespace std::string_literals;
using removal::LineReader;
using removal::LineStart;
using removal::ScanMethod;
using testing_support::MemorySource;

// One input: the name becomes part of the test's name, the bytes are fed to the reader, and the
// lines are the expected lines without their terminators.
struct ReadCase {
    const char* name;
    std::string bytes;
    std::vector<std::string> lines;
};

// A line from its start and, when the start is not the whole line, the rest
// as it streams. A start that is not whole is exactly as long as what can
// decide anything; a line that short is always whole.
std::string wholeLine(LineReader& reader, const LineStart& start) {
    std::string line(start.bytes);
    if (start.whole) return line;
    EXPECT_EQ(start.bytes.size(), LineReader::decidingPrefix);
    // The callback returns true on every piece, and streamRest itself must return true once the
    // rest has been appended in the order it arrives.
    EXPECT_TRUE(reader.streamRest([&line](std::string_view piece) {
        line += piece;
        return true;
    }));
    // A streamed line must come out strictly longer than its start, since a line exactly as long
    // as the deciding prefix would have been whole.
    EXPECT_GT(line.size(), LineReader::decidingPrefix);
    return line;
}

std::vector<std::string> readAll(LineReader& reader) {
    std::vector<std::string> lines;
    // nextLine refills the same LineStart on each call; the loop stops at the first false, which
    // an empty source gives at once.
    LineStart start;
    while (reader.nextLine(start)) lines.push_back(wholeLine(reader, start));
    return lines;
}

// Lines of 60 to 68 bytes whose first five commas end around the 64th byte,
// where the marks stop looking at a line.
std::string commasAroundTheMarksReach() {
    std::string lines;
    // Each length from 60 to 68 is paired with each position of the fifth comma from index 58 to
    // the last byte, which makes 54 pairs and 108 lines in all.
    for (std::size_t length = 60; length <= 68; ++length) {
        for (std::size_t fifth = 58; fifth < length; ++fifth) {
            std::string line(length, 'c');
            line[0] = 'W';
            line[1] = 'P';
            // The commas stand 4 bytes apart and end at `fifth`: for length 60 and fifth 58 they
            // fall at 42, 46, 50, 54 and 58, clear of the leading "WP".
            for (std::size_t k = 0; k < 5; ++k) line[fifth - 4 * (4 - k)] = ',';
            lines += line + "\r\n";
            line[fifth - 16] = 'x';  // four commas only
            // The four-comma copy ends in a lone carriage return, so both kinds of terminator
            // appear around the same offsets.
            lines += line + "\r";
        }
    }
    return lines;
}

// Reference splitter for the generated case: a carriage return closes a line and swallows one
// following line feed, while any other line feed stays in the line. Bytes after the last carriage
// return are not listed, and the generated input always ends with one.
std::vector<std::string> linesOf(const std::string& bytes) {
    std::vector<std::string> lines;
    std::string line;
    for (std::size_t at = 0; at < bytes.size(); ++at) {
        if (bytes[at] != '\r') {
            line += bytes[at];
            continue;
        }
        lines.push_back(line);
        line.clear();
        if (at + 1 < bytes.size() && bytes[at + 1] == '\n') ++at;
    }
    return lines;
}

// CrCrLf gives "A", "" and "B" because the first carriage return ends A and the second, with its
// line feed, ends an empty line, while CrLfLf keeps the second line feed as the start of "\nB". A
// final terminator adds no line, an empty source gives none, and NUL and high bytes pass through
// unchanged. In RecordsPastWordEdges the first WP record spans offsets 62 to 72, across 64, and
// the second begins at 138.
const ReadCase readCases[] = {
    {"Empty", "", {}},
    {"OneLineNoTerminator", "H", {"H"}},
    {"CrLfEnds", "H\r\nWP,a,b,c,d,", {"H", "WP,a,b,c,d,"}},
    {"TerminatorAtEndAddsNoLine", "H\r\nA\r\n", {"H", "A"}},
    {"LoneCrEnds", "A\rB\rC", {"A", "B", "C"}},
    {"LoneLfIsOrdinary", "H\nWP,a,b,c,d,", {"H\nWP,a,b,c,d,"}},
    {"OnlyLineFeeds", "\n\n\n", {"\n\n\n"}},
    {"LfBeforeCrBelongsToLine", "A\n\rB", {"A\n", "B"}},
    {"CrCrLf", "A\r\r\nB", {"A", "", "B"}},
    {"CrLfLf", "A\r\n\nB", {"A", "\nB"}},
    {"EmptyLines", "\r\n\r\n\r\nX", {"", "", "", "X"}},
    {"OnlyCrLf", "\r\n", {""}},
    {"OnlyCr", "\r", {""}},
    {"NulAndHighBytes", "A\0B\xC0\xFF\r\n\x80"s, {"A\0B\xC0\xFF"s, "\x80"}},
    {"LongLine", std::string(3000, 'x') + "\r\n" + std::string(5000, 'y'),
     {std::string(3000, 'x'), std::string(5000, 'y')}},
    {"CommasEverywhere", "WP,a,b,c,d,e,f\r\n,,,,,,,\r,\r\n" + std::string(70, ',') + "\rWP," + std::string(100, 'x') + ",b,c,d,",
     {"WP,a,b,c,d,e,f", ",,,,,,,", ",", std::string(70, ','), "WP," + std::string(100, 'x') + ",b,c,d,"}},
    {"LongerThanItsDecidingStart", "H\r\n" + std::string(40000, 'x') + "\r\nWP,1,a,b,c,\r\n" + std::string(32768, 'y'),
     {"H", std::string(40000, 'x'), "WP,1,a,b,c,", std::string(32768, 'y')}},
    {"AsLongAsItsDecidingStart", std::string(32767, 'x') + "\r\n" + std::string(32767, 'y') + "\r" +
                                     std::string(32766, 'z'),
     {std::string(32767, 'x'), std::string(32767, 'y'), std::string(32766, 'z')}},
    {"LongLinesOfLineFeeds", std::string(70000, '\n') + "\r\n\n", {std::string(70000, '\n'), "\n"}},
    {"CommasAroundTheMarksReach", commasAroundTheMarksReach(), linesOf(commasAroundTheMarksReach())},
    {"RecordsPastWordEdges", std::string(60, 'h') + "\r\nWP,1,a,b,c,\r\n" + std::string(61, 'i') + "\r\nWP,2,a,b,c,",
     {std::string(60, 'h'), "WP,1,a,b,c,", std::string(61, 'i'), "WP,2,a,b,c,"}},
};

// As the filter reads: the lines that end in the block first, then one line
// of any length.
std::vector<std::string> readAllByNextLine(LineReader& reader) {
    std::vector<std::string> lines;
    for (;;) {
        // Lines that end inside the current block come first, each stored as its own string. Once
        // nextLineInBlock reports none, one nextLine call takes the next line whatever its length,
        // and a false from it ends the read.
        LineStart start;
        while (reader.nextLineInBlock(start.bytes)) lines.emplace_back(start.bytes);
        if (!reader.nextLine(start)) return lines;
        lines.push_back(wholeLine(reader, start));
    }
}


// Every case runs with blocks so small that each possible boundary falls
// between a carriage return and its line feed somewhere, with blocks around
// the 64 bytes that the marking looks at, and with the default block; each
// with every scanning method that this CPU runs.
class LineReaderTest : public ::testing::TestWithParam<std::tuple<ReadCase, std::size_t, ScanMethod>> {};

TEST_P(LineReaderTest, CutsLinesByTheReadingRule) {
    const auto& [readCase, blockSize, method] = GetParam();
    MemorySource source(readCase.bytes);
    // The block size and scan method come from the parameter, and the lines must not depend on
    // either.
    LineReader reader(source, blockSize, method);
    EXPECT_EQ(readAll(reader), readCase.lines);
}

TEST_P(LineReaderTest, NextLineGivesTheSameLines) {
    const auto& [readCase, blockSize, method] = GetParam();
    MemorySource source(readCase.bytes);
    LineReader reader(source, blockSize, method);
    EXPECT_EQ(readAllByNextLine(reader), readCase.lines);
}

TEST_P(LineReaderTest, ShortReadsDontChangeTheLines) {
    const auto& [readCase, blockSize, method] = GetParam();
    // This is the same expectation as NextLineGivesTheSameLines, with the source built from the
    // lengths {1, 3, 2, 7, 65} so that it hands over its bytes in pieces; the lines must not
    // depend on how the reads are cut.
    MemorySource source(readCase.bytes, {1, 3, 2, 7, 65});
    LineReader reader(source, blockSize, method);
    EXPECT_EQ(readAllByNextLine(reader), readCase.lines);
}

TEST_P(LineReaderTest, FirstCommasAreThoseOfTheLine) {
    const auto& [readCase, blockSize, method] = GetParam();
    MemorySource source(readCase.bytes);
    LineReader reader(source, blockSize, method);
    LineStart line;
    while (reader.nextLine(line)) {
        removal::FirstCommas fromMarks;
        // The marks are queried while the reader still stands on this line, before skipRest moves
        // past an unfinished rest. For a line that is not whole, findFirstCommas sees only the
        // start, so the marks must agree with the commas of the start alone.
        reader.firstCommas(fromMarks);
        const removal::FirstCommas fromLine = removal::findFirstCommas(line.bytes);
        if (!line.whole) reader.skipRest();
        ASSERT_EQ(fromMarks.count, fromLine.count) << "line " << reader.lineNumber();
        for (std::size_t k = 0; k < fromLine.count; ++k) ASSERT_EQ(fromMarks.index[k], fromLine.index[k]);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LineReaderTest,
    ::testing::Combine(::testing::ValuesIn(readCases),
                       ::testing::Values(std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{5}, std::size_t{63},
                                         std::size_t{64}, std::size_t{65}, LineReader::defaultBlockSize),
                       ::testing::ValuesIn(removal::supportedScanMethods())),
    [](const auto& info) {
        // Test names join the case, the block size and the method's name, as in
        // "CrLfEnds_block64_" followed by the method name.
        return std::string(std::get<0>(info.param).name) + "_block" + std::to_string(std::get<1>(info.param)) + "_" +
               removal::scanMethodName(std::get<2>(info.param));
    });

TEST(LineReader, CrLfSplitAcrossEveryBlockBoundary) {
    // "H\r" fills the first block exactly; the line feed opens the second.
    for (std::size_t blockSize = 1; blockSize <= 12; ++blockSize) {
        // With block size 4 the bytes begin with "hhh\r" in one block and "\nWP,..." in the next,
        // so the line feed arrives alone; with block size 1 the first line is empty.
        const std::string bytes = std::string(blockSize - 1, 'h') + "\r\nWP,a,b,c,d,\r\n";
        MemorySource source(bytes);
        // Only the plain method is used here, while the parameterised tests cover the others.
        LineReader reader(source, blockSize, ScanMethod::Plain);
        const std::vector<std::string> expected = {std::string(blockSize - 1, 'h'), "WP,a,b,c,d,"};
        EXPECT_EQ(readAll(reader), expected) << "block size " << blockSize;
    }
}

TEST(LineReader, CountsLinesFromOne) {
    MemorySource source("a\r\nb\rc");
    // Block size 2 puts "a\r" in one block and its line feed in the next.
    LineReader reader(source, 2);
    // The number is 0 before any read and counts the lines handed out so far.
    EXPECT_EQ(reader.lineNumber(), 0u);
    LineStart line;
    ASSERT_TRUE(reader.nextLine(line));
    EXPECT_EQ(reader.lineNumber(), 1u);
    ASSERT_TRUE(reader.nextLine(line));
    ASSERT_TRUE(reader.nextLine(line));
    EXPECT_EQ(line.bytes, "c");
    EXPECT_EQ(reader.lineNumber(), 3u);
    EXPECT_FALSE(reader.nextLine(line));
    // The failed call leaves the count at the last line's number.
    EXPECT_EQ(reader.lineNumber(), 3u);
}

TEST(LineReader, ACommaInTheRestIsFoundWithoutReadingFurther) {
    // The first line is 140001 bytes long, with its only comma at offset 40000, and a 40000-byte
    // line follows it.
    MemorySource source(std::string(40000, 'x') + "," + std::string(100000, 'y') + "\r\n" +
                        std::string(40000, 'z') + "\r\nnext");
    LineReader reader(source, 4096);
    LineStart line;
    ASSERT_TRUE(reader.nextLine(line));
    // The test requires this line to come as a start only, which leaves a rest for restHasComma to
    // search.
    ASSERT_FALSE(line.whole);
    EXPECT_TRUE(reader.restHasComma());
    // With 4096-byte blocks the comma falls in the block that ends at byte 40960, so the reader
    // must stop within one block of it, far short of the 100000 bytes that follow.
    EXPECT_LT(reader.bytesRead(), 40000u + 4096u);

    // A long line with no comma must give false even though another line follows it.
    MemorySource noComma(std::string(40000, 'z') + "\r\nnext");
    LineReader secondReader(noComma, 4096);
    ASSERT_TRUE(secondReader.nextLine(line));
    EXPECT_FALSE(secondReader.restHasComma());
}

TEST(ScanMethods, PlainAndTheWidestAreAmongThoseRun) {
    // The list must start with the plain method, end with the best one, and hold exactly the table
    // rows this processor runs.
    const std::vector<ScanMethod> methods = removal::supportedScanMethods();
    ASSERT_FALSE(methods.empty());
    EXPECT_EQ(methods.front(), ScanMethod::Plain);
    EXPECT_EQ(methods.back(), removal::bestScanMethod());
    const auto rows = removal::scanImplementations();
    EXPECT_EQ(methods.size(), static_cast<std::size_t>(std::count_if(
                                  rows.begin(), rows.end(), [](const auto& row) { return row.cpuRuns(); })));
    // For each row, both lookups must return the table's own row, compared by address.
    for (const auto& row : rows) {
        EXPECT_EQ(removal::implementationNamed(row.name), &row);
        EXPECT_EQ(removal::implementationOf(row.method), &row);
    }
    // A name that is not in the table gives nullptr.
    EXPECT_EQ(removal::implementationNamed("mmx"), nullptr);
}

// Each row of the table of scanning methods: where this processor runs it, it
// lists the same marks as the plain one, on random blocks rich in carriage
// returns, line feeds and commas; where it doesn't, asking for it is refused
// rather than quietly answered by another method.
class EachScanMethod : public ::testing::TestWithParam<removal::ScanImplementation> {};

TEST_P(EachScanMethod, MarksAsThePlainOneOrIsRefused) {
    const removal::ScanImplementation& row = GetParam();
    // For a row this processor can't run, constructing a BlockIndex must throw
    // std::invalid_argument.
    if (!row.cpuRuns()) {
        EXPECT_THROW(removal::BlockIndex(64, row.method), std::invalid_argument);
        return;
    }
    // A fixed seed makes each run use the same 300 blocks, so a mismatch repeats.
    std::mt19937 random(7);
    // Rolls 0 to 2 give a carriage return (3 in 16), 3 and 4 give a comma, 5 gives a line feed,
    // and 6 to 15 give the letters g to p.
    std::uniform_int_distribution<int> byte(0, 15);
    for (int round = 0; round < 300; ++round) {
        const std::size_t size = std::uniform_int_distribution<std::size_t>(0, 700)(random);
        // The vector holds readPastEnd bytes beyond size, and the loop fills those too, so the
        // bytes past the end are random rather than zeros.
        std::vector<char> block(size + removal::BlockIndex::readPastEnd);
        for (char& c : block) {
            const int roll = byte(random);
            c = roll < 3 ? '\r' : roll < 5 ? ',' : roll == 5 ? '\n' : static_cast<char>('a' + roll);
        }
        // An empty block gets 0; otherwise the value is 1 exactly when the block opens with a line
        // feed, and both indexes get the same value.
        const std::size_t firstLineStart = size > 0 && block[0] == '\n' ? 1 : 0;
        removal::BlockIndex expected(size, ScanMethod::Plain);
        expected.mark(block.data(), size, firstLineStart);
        removal::BlockIndex index(size, row.method);
        index.mark(block.data(), size, firstLineStart);
        ASSERT_EQ(index.count(), expected.count());
        // k runs up to count() inclusive, so the entry after the last mark is compared as well.
        for (std::size_t k = 0; k <= index.count(); ++k) {
            ASSERT_EQ(index[k].end, expected[k].end);
            ASSERT_EQ(index[k].commaCount, expected[k].commaCount);
            // Comma positions are compared only when the comma count is known.
            if (index[k].commaCount == removal::LineMark::commasUnknown) continue;
            for (std::size_t c = 0; c < index[k].commaCount; ++c)
                ASSERT_EQ(index[k].commaAt[c], expected[k].commaAt[c]);
        }
    }
}

// Every table row is instantiated, including the rows this processor can't run, and each is named
// after its row.
INSTANTIATE_TEST_SUITE_P(Table, EachScanMethod, ::testing::ValuesIn(removal::scanImplementations().begin(),
                                                                      removal::scanImplementations().end()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
