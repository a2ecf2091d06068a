// Moving the kept lines into the result, finding where their whole lines
// end, and comparing a result's bytes with the source's: tables of cases on
// real files.
#include "removal/files/file_bytes.h"

#include <gtest/gtest.h>

#include <string>

#include "support/temp_folder.h"

namespace {

using testing_support::readFile;
using testing_support::TempFolder;
using testing_support::writeFile;

namespace system = removal::system;

system::File opened(const std::filesystem::path& path) {
    system::File file;
    EXPECT_FALSE(system::current().openForWriting(path, file)) << path;
    return file;
}

// Longer than the functions' own chunks (64 KiB to look, 1 MiB to move).
const std::string longLine = std::string(std::size_t{3} << 19, 'x');

struct LinesEndCase {
    const char* name;
    std::string bytes;
    std::uint64_t size;  // of the bytes, as far as they count
    std::uint64_t end;
};

const LinesEndCase linesEndCases[] = {
    {"Nothing", "", 0, 0},
    {"NoLineEnd", "abc", 3, 0},
    {"OneLine", "a\r\n", 3, 3},
    {"TornLastLine", "a\r\nbc", 5, 3},
    {"ReturnWithoutItsLineFeed", "a\r\nb\r", 5, 3},
    {"TwoLines", "a\r\nb\r\n", 6, 6},
    {"SizeCutsTheSecondLine", "a\r\nb\r\n", 4, 3},
    {"SizeCutsBetweenReturnAndLineFeed", "a\r\nb\r\n", 5, 3},
    {"LineLongerThanAChunk", longLine + "\r\nz", 0, longLine.size() + 2},
    {"ReturnOnAChunkBoundary", std::string(65535, 'x') + "\r\n" + std::string(70000, 'y'), 0, 65537},
};

class WholeLinesEnd : public ::testing::TestWithParam<LinesEndCase> {};

TEST_P(WholeLinesEnd, IsAfterTheLastCarriageReturnAndLineFeed) {
    const LinesEndCase& test = GetParam();
    TempFolder folder;
    writeFile(folder / "lines", test.bytes);
    const system::File file = opened(folder / "lines");
    const std::uint64_t size = test.size != 0 ? test.size : test.bytes.size();
    std::uint64_t end = 0;
    EXPECT_FALSE(removal::wholeLinesEnd(file, size, end));
    EXPECT_EQ(end, test.end);
}

INSTANTIATE_TEST_SUITE_P(Cases, WholeLinesEnd, ::testing::ValuesIn(linesEndCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct MoveCase {
    const char* name;
    std::string lines;  // the temporary file's bytes
    std::string old;    // the result's before
    std::uint64_t wholeLinesMoved;
};

const MoveCase moveCases[] = {
    {"NothingOverAnOldResult", "", "old", 0},
    {"ShorterThanTheOld", "H\r\nA\r\n", "an old result, longer", 6},
    {"LongerThanTheOld", "H\r\nA\r\nB\r\n", "old", 9},
    {"IntoAnEmptyResult", "H\r\nA\r\n", "", 6},
    {"TornLastLine", "H\r\nAB", "", 3},
    {"SeveralChunks", "H\r\n" + longLine + "\r\n" + longLine + "\r\nz", "old", 2 * longLine.size() + 7},
};

class MoveBytes : public ::testing::TestWithParam<MoveCase> {};

// The lines land over the result's first bytes (its old tail is cut later,
// by the caller); the whole lines among them are told.
TEST_P(MoveBytes, PutsTheLinesOverTheResultsFirstBytes) {
    const MoveCase& test = GetParam();
    TempFolder folder;
    writeFile(folder / "lines", test.lines);
    writeFile(folder / "result", test.old);
    system::File from = opened(folder / "lines");
    removal::MovedBytes moved;
    {
        system::File to = opened(folder / "result");
        EXPECT_FALSE(removal::moveBytes(from, to, test.lines.size(), moved));
    }
    EXPECT_EQ(moved.wholeLines, test.wholeLinesMoved);
    const std::string after = readFile(folder / "result");
    EXPECT_EQ(after.substr(0, test.lines.size()), test.lines);
    if (test.old.size() > test.lines.size()) {
        EXPECT_EQ(after.substr(test.lines.size()), test.old.substr(test.lines.size()));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, MoveBytes, ::testing::ValuesIn(moveCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The comparison with the source: only a differing byte proves the result
// another file; the source's start alone proves nothing. Its reads pass the
// system's cache in whole chunks of 64 KiB.
const std::string chunkOfBytes = std::string(std::size_t{1} << 16, 'c');
const std::string severalChunks = std::string(200000, 's') + "\r\n";

struct BytesCase {
    const char* name;
    std::string source;
    std::string result;
    removal::Likeness likeness;
};

class ComparedBytes : public ::testing::TestWithParam<BytesCase> {};

TEST_P(ComparedBytes, ProveTwoFilesApartOnlyByADifferingByte) {
    TempFolder folder;
    writeFile(folder / "source.txt", GetParam().source);
    writeFile(folder / "result.txt", GetParam().result);
    system::File source;
    system::File result;
    ASSERT_FALSE(system::current().openForReading(folder / "source.txt", source));
    ASSERT_FALSE(system::current().openForReading(folder / "result.txt", result));
    EXPECT_EQ(removal::compareWithSource(source, result), GetParam().likeness);
}

std::string withByteAt(std::string bytes, std::size_t at) {
    bytes[at] = '!';
    return bytes;
}

INSTANTIATE_TEST_SUITE_P(
    Bytes, ComparedBytes,
    ::testing::Values(BytesCase{"Same", "H\r\nWP,1\r\n", "H\r\nWP,1\r\n", removal::Likeness::Same},
                      BytesCase{"AByteDiffers", "H\r\nWP,1\r\n", "H\r\nWP,2\r\n", removal::Likeness::Different},
                      BytesCase{"ResultHoldsTheSourcesStart", "H\r\nWP,1\r\n", "H\r\n", removal::Likeness::Unknown},
                      BytesCase{"ResultEmpty", "H\r\nWP,1\r\n", "", removal::Likeness::Unknown},
                      // Two files with numbers of their own: the result goes on.
                      BytesCase{"ResultGoesOnAfterTheSource", "H\r\n", "H\r\nWP,1\r\n", removal::Likeness::Different},
                      BytesCase{"SameAWholeChunk", chunkOfBytes, chunkOfBytes, removal::Likeness::Same},
                      BytesCase{"SameOverSeveralChunks", severalChunks, severalChunks, removal::Likeness::Same},
                      BytesCase{"ALaterChunkDiffers", severalChunks, withByteAt(severalChunks, 150000),
                                removal::Likeness::Different},
                      BytesCase{"TheLastByteDiffers", severalChunks,
                                withByteAt(severalChunks, severalChunks.size() - 1), removal::Likeness::Different},
                      BytesCase{"ResultHoldsAWholeChunkOfTheSource", severalChunks,
                                severalChunks.substr(0, std::size_t{1} << 16), removal::Likeness::Unknown}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
