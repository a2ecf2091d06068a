// A filter run tells how far it is once per block read and stops, when asked,
// at a line boundary: what it leaves is what the whole run would have written
// for the lines read so far.
#include <gtest/gtest.h>

#include <dirent.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include "oracle/simple_removal.h"
#include "removal/filter_run.h"
#include "removal/removal_command.h"
#include "support/fake_view.h"
#include "support/memory_streams.h"
#include "support/scripted_progress.h"
#include "support/temp_folder.h"

namespace {

using removal::FilterOutcome;
using testing_support::readFile;
using testing_support::ScriptedProgress;
using testing_support::TempFolder;
using testing_support::writeFile;

// Header, WP records with keys repeating every 37, other lines, and two kept
// records long enough to span several small blocks: one that the reader
// copies whole, and one, longer than a record's commas can reach, that it
// streams from block to block.
std::string sampleSource(int records) {
    std::string source = "HEADER,of,the,file\r\n";
    for (int number = 1; number <= records; ++number) {
        if (number % 5 == 0) source += "other line " + std::to_string(number) + "\r\n";
        source += "WP," + std::to_string(number) + ",k" + std::to_string(number % 37) + ",c,d,tail\r\n";
        if (number == records / 2) source += "WP,long," + std::string(300, 'x') + ",c,d," + std::string(200, 'y') + "\r\n";
        if (number == records * 3 / 4) source += "WP,longer,a,b,c," + std::string(40000, 'z') + "\r\n";
    }
    return source;
}

// What the run should leave after reading `consumed` bytes: the removal of
// the lines that ended in them.
oracle::Outcome decidedWithin(const std::string& source, std::uint64_t consumed) {
    const std::size_t lastEnd = source.rfind('\r', static_cast<std::size_t>(consumed) - 1);
    return oracle::removeDuplicates(source.substr(0, lastEnd == std::string::npos ? 0 : lastEnd + 1));
}

struct MemoryRun {
    FilterOutcome outcome;
    std::string result;
    std::size_t bytesRead = 0;
};

MemoryRun runInMemory(const std::string& source, removal::RunProgress& progress, std::size_t block,
                      std::vector<std::size_t> pieces = {}) {
    testing_support::MemorySource input(source, std::move(pieces));
    testing_support::MemorySink output;
    removal::KeyTable keys;
    MemoryRun run;
    run.outcome = removal::filterSource(input, output, keys, progress, source.size(),
                                        removal::FilterSettings{{block, 100}, removal::bestScanMethod(), {}});
    run.result = output.bytes();
    run.bytesRead = input.bytesHandedOut();
    return run;
}

// The line of `source` that holds byte `offset`.
std::string lineAt(const std::string& source, std::size_t offset) {
    const std::size_t begin = offset == 0 ? 0 : source.rfind('\r', offset - 1) + 1;
    return source.substr(begin, source.find('\r', offset) - begin);
}

struct ReadingCase {
    const char* name;
    std::size_t block;
    std::vector<std::size_t> pieces;  // short reads, in turn; empty: full blocks
};

const ReadingCase readingCases[] = {
    {"SmallBlocks", 64, {}},
    {"OddBlocks", 97, {}},
    {"ShortReads", 64, {1, 13, 64, 7}},
    {"LargeBlocks", 1024, {}},
};

class RunProgressTest : public ::testing::TestWithParam<ReadingCase> {};

TEST_P(RunProgressTest, ToldOncePerBlockUpToTheWholeSource) {
    const std::string source = sampleSource(200);
    ScriptedProgress progress;
    const MemoryRun run = runInMemory(source, progress, GetParam().block, GetParam().pieces);
    EXPECT_FALSE(run.outcome.cancelled);
    EXPECT_EQ(run.result, oracle::removeDuplicates(source).result);

    ASSERT_FALSE(progress.consumed.empty());
    EXPECT_EQ(progress.consumed.back(), source.size());
    for (std::size_t call = 0; call < progress.consumed.size(); ++call) {
        EXPECT_EQ(progress.sizes[call], source.size());
        if (call > 0) {
            EXPECT_GT(progress.consumed[call], progress.consumed[call - 1]) << "call " << call;
        }
    }
    if (GetParam().pieces.empty()) {
        // Whole blocks: told before every read but the first, one block further each time.
        const std::size_t blocks = (source.size() + GetParam().block - 1) / GetParam().block;
        ASSERT_EQ(progress.consumed.size(), blocks);
        for (std::size_t call = 0; call + 1 < blocks; ++call)
            EXPECT_EQ(progress.consumed[call], (call + 1) * GetParam().block) << "call " << call;
    }
}

TEST_P(RunProgressTest, StopLeavesTheRecordsDecidedSoFar) {
    const std::string source = sampleSource(200);
    const std::string fullResult = oracle::removeDuplicates(source).result;
    ScriptedProgress counting;
    runInMemory(source, counting, GetParam().block, GetParam().pieces);
    const int reports = static_cast<int>(counting.consumed.size());
    ASSERT_GE(reports, 3);

    for (int stopAt = 1; stopAt < reports; ++stopAt) {
        ScriptedProgress progress;
        progress.stopAt = stopAt;
        const MemoryRun run = runInMemory(source, progress, GetParam().block, GetParam().pieces);
        ASSERT_EQ(static_cast<int>(progress.consumed.size()), stopAt) << "told again after the stop";
        const std::uint64_t askedAt = progress.consumed.back();
        // It stops there, unless a kept record goes on across that point:
        // then the record is finished first, and the run stops at the next read.
        if (run.bytesRead != askedAt) {
            const std::string crossing = lineAt(source, askedAt);
            EXPECT_NE(fullResult.find(crossing + "\r\n"), std::string::npos) << "stop at " << stopAt;
            EXPECT_GE(run.bytesRead, source.find('\r', askedAt)) << "stop at " << stopAt;
        }
        const oracle::Outcome expected = decidedWithin(source, run.bytesRead);
        EXPECT_TRUE(run.outcome.cancelled) << "stop at " << stopAt;
        EXPECT_EQ(run.result, expected.result) << "stop at " << stopAt;
        EXPECT_EQ(run.outcome.kept, expected.kept) << "stop at " << stopAt;
        EXPECT_EQ(fullResult.compare(0, run.result.size(), run.result), 0) << "not a prefix, stop at " << stopAt;
    }
}

INSTANTIATE_TEST_SUITE_P(Reading, RunProgressTest, ::testing::ValuesIn(readingCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A stop asked for while the header is still being read waits for the
// header: a result without it would not be a beginning of the full one.
TEST(RunProgressHeader, AStopDuringTheHeaderKeepsTheHeader) {
    for (const std::size_t headerLength : {std::size_t{100}, std::size_t{40000}}) {
        const std::string source = std::string(headerLength, 'H') + "\r\n" + sampleSource(20).substr(20);
        ScriptedProgress progress;
        progress.stopAt = 1;
        const MemoryRun run = runInMemory(source, progress, 64);
        EXPECT_TRUE(run.outcome.cancelled) << headerLength;
        EXPECT_EQ(run.result, decidedWithin(source, run.bytesRead).result) << headerLength;
        EXPECT_EQ(run.result.compare(0, headerLength + 2, source, 0, headerLength + 2), 0) << headerLength;
    }
}

struct LateStopCase {
    const char* name;
    std::string source;
    std::size_t block;
};

// A source of exactly `size` bytes: the sample's whole lines, then another
// line to fill up.
std::string sourceOfSize(std::size_t size) {
    std::string source = sampleSource(100);
    source.resize(source.rfind("\r\n", size - 8) + 2);
    source += std::string(size - 2 - source.size(), '.') + "\r\n";
    return source;
}

// A stop asked for when nothing is left to read: the run completes.
const LateStopCase lateStopCases[] = {
    {"WithinTheOnlyBlock", "H\r\nWP,1,a,b,c,\r\nWP,2,a,b,c,\r\nWP,3,a,b,d,\r\n", 4096},
    {"OnTheLastOfSeveralBlocks", sampleSource(40), 64},
    {"SourceEndsOnABlockBoundary", sourceOfSize(1024), 256},
    {"LastLineWithoutTerminator", "H\r\nWP,1,a,b,c,\r\nWP,2,a,b,d,", 8},
    {"OnlyAHeader", "HEADER", 4},
};

class LateStopTest : public ::testing::TestWithParam<LateStopCase> {};

TEST_P(LateStopTest, CompletesNormally) {
    const std::string& source = GetParam().source;
    const oracle::Outcome expected = oracle::removeDuplicates(source);
    ASSERT_FALSE(expected.failure);
    ScriptedProgress progress;
    progress.stopWhenAllRead = true;
    const MemoryRun run = runInMemory(source, progress, GetParam().block);
    EXPECT_FALSE(run.outcome.cancelled);
    EXPECT_EQ(run.outcome.kept, expected.kept);
    EXPECT_EQ(run.result, expected.result);
    ASSERT_FALSE(progress.consumed.empty());
    EXPECT_EQ(progress.consumed.back(), source.size());
}

INSTANTIATE_TEST_SUITE_P(Sources, LateStopTest, ::testing::ValuesIn(lateStopCases),
                         [](const auto& info) { return std::string(info.param.name); });

// True when some descriptor of this process is open on `path`.
bool heldOpen(const std::filesystem::path& path) {
    const std::filesystem::path wanted = std::filesystem::weakly_canonical(path);
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code error;
        if (std::filesystem::read_symlink(entry.path(), error) == wanted) return true;
    }
    return false;
}

struct StopCase {
    const char* name;
    const char* oldResult;  // nullptr: none
};

class FilterRunStop : public ::testing::TestWithParam<StopCase> {};

TEST_P(FilterRunStop, LeavesTheResultAsItWasClosedFilesAndTheSourceUnchanged) {
    TempFolder folder;
    std::string source = sampleSource(30000);  // some 800 KiB: several read blocks
    writeFile(folder / "ddd.txt", source);
    if (GetParam().oldResult != nullptr) writeFile(folder / "ddd_new.txt", GetParam().oldResult);

    ScriptedProgress progress;
    progress.stopAt = 2;
    FilterOutcome outcome;
    {
        removal::FilterRun run;
        run.openSource(folder / "ddd.txt");
        run.createResult(folder / "ddd_new.txt");
        outcome = run.filterRecords(progress);
        EXPECT_FALSE(heldOpen(folder / "ddd.txt"));
        EXPECT_FALSE(heldOpen(folder / "ddd_new.txt"));
    }
    ASSERT_EQ(progress.consumed.size(), 2u);
    EXPECT_EQ(progress.consumed.back(), 2 * removal::LineReader::defaultBlockSize);
    EXPECT_EQ(progress.sizes.back(), source.size());
    const oracle::Outcome expected = decidedWithin(source, progress.consumed.back());
    EXPECT_TRUE(outcome.cancelled);
    EXPECT_TRUE(outcome.resultUntouched);
    EXPECT_EQ(outcome.kept, expected.kept);
    if (GetParam().oldResult != nullptr) {
        EXPECT_EQ(readFile(folder / "ddd_new.txt"), GetParam().oldResult);
    } else {
        EXPECT_FALSE(std::filesystem::exists(folder / "ddd_new.txt"));
    }
    EXPECT_EQ(readFile(folder / "ddd.txt"), source);
    for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
        EXPECT_TRUE(entry.path().filename() == "ddd.txt" || entry.path().filename() == "ddd_new.txt") << entry.path();
}

INSTANTIATE_TEST_SUITE_P(Results, FilterRunStop,
                         ::testing::Values(StopCase{"NoOldResult", nullptr},
                                           StopCase{"OldResult", "old\r\nWP,9,x,y,z,\r\n"},
                                           StopCase{"EmptyOldResult", ""}),
                         [](const auto& info) { return std::string(info.param.name); });

// The command's side: the information box instead of the summary, naming
// the result, which is as it was before the run, however much was decided.
struct CancelMessageCase {
    int records;  // decided before the stop
    bool oldResult;
};

class RemovalCommandStop : public ::testing::TestWithParam<CancelMessageCase> {};

TEST_P(RemovalCommandStop, SaysTheResultIsUnchangedAndLeavesItSo) {
    TempFolder folder;
    // The records, then more than a block of other lines, so that the stop
    // after the first block comes with the records decided and nothing else.
    std::string source = "H\r\n";
    for (int number = 1; number <= GetParam().records; ++number)
        source += "WP," + std::to_string(number) + ",k" + std::to_string(number) + ",c,d,\r\n";
    while (source.size() < 2 * removal::LineReader::defaultBlockSize) source += "filler line\r\n";
    source += "WP,late,never,read,here,\r\n";
    writeFile(folder / "ddd.txt", source);
    const std::string oldResult = "old result\r\n";
    if (GetParam().oldResult) writeFile(folder / "ddd_new.txt", oldResult);

    testing_support::FakeView view;
    view.texts[0] = (folder / "ddd.txt").string();
    view.texts[1] = (folder / "ddd_new.txt").string();
    view.overwrite = removal::OverwriteRule::WithoutAsking;
    view.stopAfterBlocks = 1;
    removal::runRemoval(view);

    EXPECT_EQ(view.messages,
              std::vector<std::string>{"info: Удаление прервано. Итоговый файл «" + view.texts[1] + "» не изменён."});
    EXPECT_EQ(view.bytesConsumedSeen.size(), 1u);
    if (GetParam().oldResult) {
        EXPECT_EQ(readFile(folder / "ddd_new.txt"), oldResult);
    } else {
        EXPECT_FALSE(std::filesystem::exists(folder / "ddd_new.txt"));
    }
    EXPECT_EQ(readFile(folder / "ddd.txt"), source);
}

INSTANTIATE_TEST_SUITE_P(Counts, RemovalCommandStop,
                         ::testing::Values(CancelMessageCase{0, false}, CancelMessageCase{1, true},
                                           CancelMessageCase{2, false}, CancelMessageCase{1001, true}),
                         [](const auto& info) {
                             return "Records" + std::to_string(info.param.records) +
                                    (info.param.oldResult ? "OldResult" : "NoOldResult");
                         });

TEST(RemovalCommandStop, AStopAfterTheWholeSourceStillSummarises) {
    TempFolder folder;
    writeFile(folder / "ddd.txt", "H\r\nWP,1,a,b,c,\r\nWP,2,a,b,c,\r\nWP,3,a,b,d,\r\n");
    testing_support::FakeView view;
    view.texts[0] = (folder / "ddd.txt").string();
    view.texts[1] = (folder / "ddd_new.txt").string();
    view.stopAfterBlocks = 1;
    removal::runRemoval(view);
    EXPECT_EQ(view.messages, std::vector<std::string>{"info: Сформировано 4 строк."});
}

}  // namespace
