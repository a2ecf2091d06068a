/*
 * Drives FilterRun end to end on files in a temporary folder. filterFile writes a source, opens
 * it, creates the result beside it and runs the filter, then returns the kept count or the raised
 * failure with its description, plus the bytes left in the result. The table cases check the
 * header and the first record of each key, and the failures with the partial result each leaves.
 * Further tests cover a full key table, a run split into two halves compared against a
 * single-threaded run, and one FilterRun reused for two passes.
 */
#include "removal/filter_run.h"
#include "texts/failure_texts.h"

#include <gtest/gtest.h>

#include <string>

#include "removal/run_failure.h"
#include "support/memory_streams.h"
#include "support/temp_folder.h"

namespace {

using namespace std::string_literals;
using removal::FailureKind;
using removal::FilterRun;
using removal::KeyTable;
using removal::RunFailure;
using testing_support::readFile;
using testing_support::TempFolder;
using testing_support::writeFile;

// Runs the filter on real files; `outcome` is n, or the failure's kind.
struct RunOutcome {
    // Stays -1 when filterRecords throws, so a failed run never shows a count.
    int kept = -1;
    std::optional<FailureKind> failure;
    std::string description;
    std::string result;
};

// The default FilterSettings{} gives the single-threaded reference runs; the halves test passes
// its own settings.
RunOutcome filterFile(const std::string& source, const removal::FilterSettings& settings = {}) {
    TempFolder folder;
    writeFile(folder / "ddd.txt", source);
    RunOutcome outcome;
    {
        // The run lives only in this block, so the result file is read after the run object is
        // gone.
        FilterRun run(settings);
        run.openSource(folder / "ddd.txt");
        run.createResult(folder / "ddd_new.txt");
        try {
            removal::UnwatchedProgress unwatched;
            outcome.kept = run.filterRecords(unwatched).kept;
        } catch (const RunFailure& failure) {
            outcome.failure = failure.kind();
            outcome.description = texts::failureDescription(failure);
        }
    }
    outcome.result = readFile(folder / "ddd_new.txt");
    // Every call also checks that filtering left its source unchanged.
    EXPECT_EQ(readFile(folder / "ddd.txt"), source) << "the source changed";
    return outcome;
}

// Record number N carries key kN,c,d, so overlapping ranges repeat keys: numberedRecords(1, 3) and
// numberedRecords(2, 4) share k2 and k3.
std::string numberedRecords(int from, int to) {
    std::string lines;
    for (int number = from; number <= to; ++number)
        lines += "WP,n" + std::to_string(number) + ",k" + std::to_string(number) + ",c,d,tail\r\n";
    return lines;
}

struct FilterCase {
    const char* name;
    std::string source;
    std::string result;
    int kept;
};

// The first line is copied whatever it holds and gains a CRLF when it lacks one. Of the later
// lines only those starting with "WP," are records, with case and leading spaces counting, and
// spaces around a key field do not make a new key. kept counts records written, not the header. A
// lone line feed ends no line, so in LoneLineFeedsStayInTheHeader the whole source is the header.
const FilterCase filterCases[] = {
    {"OnlyHeader", "HEADER", "HEADER\r\n", 0},
    {"OnlyHeaderWithTerminator", "HEADER\r\n", "HEADER\r\n", 0},
    {"FirstRecordOfEachKeyWins", "H\r\nWP,1,a,b,c,\r\nWP,2,a,b,c,\r\nWP,3,a,b,d,\r\n",
     "H\r\nWP,1,a,b,c,\r\nWP,3,a,b,d,\r\n", 2},
    {"HeaderIsNeverExamined", "WP,h,a,b,c,\r\nWP,1,a,b,c,\r\nWP,2,a,b,c,", "WP,h,a,b,c,\r\nWP,1,a,b,c,\r\n", 1},
    {"ShortHeaderRecordDoesNotFail", "WP\r\nWP,1,a,b,c,", "WP\r\nWP,1,a,b,c,\r\n", 1},
    {"OtherLinesDropped", "H\r\n\r\n WP,1,a,b,c,\r\nwp,1,a,b,c,\r\nWp,x\r\nX\r\nWP,1,a,b,c,\r\nW\r\n",
     "H\r\nWP,1,a,b,c,\r\n", 1},
    {"SameKeyEverywhere", "H\r\nWP,1,a,b,c,\r\nWP,2, a,b ,c,x\r\nWP,3,a,b,c,y\r\nWP,4,a,b,c,z\r\n",
     "H\r\nWP,1,a,b,c,\r\n", 1},
    {"LoneLineFeedsStayInTheHeader", "H\nWP,1,a,b,c,\n", "H\nWP,1,a,b,c,\n\r\n", 0},
    {"RecordsCarriedByteForByte", "H\xC0\0\r\nWP,\xFF,\x80,\0,c,  tail \n\rWP,x,\x80,\0,c,"s,
     "H\xC0\0\r\nWP,\xFF,\x80,\0,c,  tail \n\r\n"s, 1},
    {"LoneCrEndsLines", "H\rWP,1,a,b,c,\rWP,2,a,b,d,", "H\r\nWP,1,a,b,c,\r\nWP,2,a,b,d,\r\n", 2},
};

class FilterRunTest : public ::testing::TestWithParam<FilterCase> {};

TEST_P(FilterRunTest, WritesHeaderAndFirstRecordOfEachKey) {
    const RunOutcome outcome = filterFile(GetParam().source);
    ASSERT_FALSE(outcome.failure) << outcome.description;
    EXPECT_EQ(outcome.result, GetParam().result);
    EXPECT_EQ(outcome.kept, GetParam().kept);
}

INSTANTIATE_TEST_SUITE_P(Sources, FilterRunTest, ::testing::ValuesIn(filterCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct FailureCase {
    const char* name;
    std::string source;
    FailureKind kind;
    std::string partialResult;
    const char* lineInDescription;
};

const FailureCase failureCases[] = {
    {"EmptySource", "", FailureKind::SourceEmpty, "", nullptr},
    {"TooFewFieldsAfterKeptRecords", "H\r\nWP,1,a,b,c,\r\nX\r\nWP,2,a,b,c\r\nWP,3,a,b,d,\r\n",
     FailureKind::RecordTooFewFields, "H\r\nWP,1,a,b,c,\r\n", "Строка 4 "},
    {"BareWp", "H\r\nWP\r\n", FailureKind::RecordTooFewFields, "H\r\n", "Строка 2 "},
    {"PositionOverflow", "H\r\nWP,1,a,b,c,\r\nWP," + std::string(32770, 'x') + ",a,b,c,\r\n",
     FailureKind::PositionOverflow, "H\r\nWP,1,a,b,c,\r\n", "Строка 3 "},
    {"KeyTableFull", "H\r\n" + numberedRecords(1, 10001) + "WP,x,never,read,here,\r\n", FailureKind::KeyTableFull,
     "H\r\n" + numberedRecords(1, 10000), "Строка 10002 "},
};

class FilterRunFailureTest : public ::testing::TestWithParam<FailureCase> {};

TEST_P(FilterRunFailureTest, StopsAndLeavesWhatWasWritten) {
    const FailureCase& failureCase = GetParam();
    const RunOutcome outcome = filterFile(failureCase.source);
    ASSERT_EQ(outcome.failure, failureCase.kind);
    EXPECT_EQ(outcome.result, failureCase.partialResult);
    if (failureCase.lineInDescription != nullptr) {
        EXPECT_NE(outcome.description.find(failureCase.lineInDescription), std::string::npos) << outcome.description;
    }
    // Every failure description names the source file.
    EXPECT_NE(outcome.description.find("ddd.txt"), std::string::npos) << outcome.description;
}

INSTANTIATE_TEST_SUITE_P(Sources, FilterRunFailureTest, ::testing::ValuesIn(failureCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A full table refuses only new keys: the 50 repeated records and the unterminated k7 record are
// found and dropped, so the run ends without failure.
TEST(FilterRun, TenThousandKeysFitAndAFullTableStillDropsKnownKeys) {
    const std::string records = numberedRecords(1, KeyTable::capacity);
    const RunOutcome outcome = filterFile("H\r\n" + records + numberedRecords(1, 50) + "WP,z,k7,c,d,");
    ASSERT_FALSE(outcome.failure) << outcome.description;
    EXPECT_EQ(outcome.kept, KeyTable::capacity);
    EXPECT_EQ(outcome.result, "H\r\n" + records);
}

TEST(FilterRun, AFileTakenInTwoHalvesEndsAsOnOneThread) {
    // Halves forced on small files, read at offsets from the file itself.
    removal::FilterSettings halves;
    // from = 0 and needsAnIdleProcessor = false force the halves even on these small files and on
    // any machine; the small read block makes each half span many blocks.
    halves.halves.from = 0;
    halves.halves.needsAnIdleProcessor = false;
    halves.halves.stretch = 3000;
    halves.sizes.readBlock = 4096;
    const std::string records = numberedRecords(1, 3000);
    for (const std::string& source : {"H\r\n" + records + numberedRecords(1500, 4000),
                                      "H\r\n" + records + "WP,too,few\r\n" + numberedRecords(1, 10),
                                      "H\r\n" + numberedRecords(1, 6000) + numberedRecords(5000, 10001)}) {
        const RunOutcome oneThread = filterFile(source);
        const RunOutcome twoThreads = filterFile(source, halves);
        EXPECT_EQ(twoThreads.failure, oneThread.failure);
        // The same line named (the files lie in different folders).
        const auto upToTheName = [](const std::string& text) { return text.substr(0, text.find("«")); };
        EXPECT_EQ(upToTheName(twoThreads.description), upToTheName(oneThread.description));
        EXPECT_EQ(twoThreads.kept, oneThread.kept);
        EXPECT_EQ(twoThreads.result, oneThread.result);
    }
}

TEST(FilterRun, EachRunStartsWithAnEmptyTable) {
    TempFolder folder;
    // The line that is not a record keeps the result's bytes apart from the
    // source's: where a file's identity proves nothing (a FUSE or overlay
    // TMPDIR), a result that holds the source's start can't be told from it.
    writeFile(folder / "a.txt", "H\r\nnote\r\nWP,1,a,b,c,\r\n");
    // One FilterRun driven twice: the second pass must not find the key
    // that the first one entered.
    FilterRun run;
    // Each pass reopens the source and recreates the result, and must keep its one record again.
    for (int pass = 0; pass < 2; ++pass) {
        run.openSource(folder / "a.txt");
        run.createResult(folder / "b.txt");
        removal::UnwatchedProgress unwatched;
        EXPECT_EQ(run.filterRecords(unwatched).kept, 1) << "pass " << pass;
        EXPECT_EQ(readFile(folder / "b.txt"), "H\r\nWP,1,a,b,c,\r\n");
        // Called twice: abandoning a run that was already abandoned must not fail.
        run.abandon();
        run.abandon();
    }
}

}  // namespace
