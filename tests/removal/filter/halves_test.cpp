// A large source is taken in two halves on two threads. Whatever the source,
// the cuts, the reads and the failures, the run must end exactly as one
// thread reading from the start would: the same result bytes, the same n,
// the same failure naming the same line.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "oracle/simple_removal.h"
#include "removal/filter_run.h"
#include "texts/failure_texts.h"
#include "removal/run_failure.h"
#include "support/memory_streams.h"
#include "support/random_source.h"
#include "support/seed_sample.h"
#include "support/scripted_progress.h"

namespace {

using testing_support::MemorySource;
using testing_support::ScriptedProgress;

// Everything a run can end with, compared field by field; on a failure, kept and cancelled keep
// their defaults and description holds the failure's text.
struct Ending {
    std::string result;
    int kept = 0;
    bool cancelled = false;
    std::optional<removal::FailureKind> failure;
    std::string description;
};

// Halves forced whatever the size and the processors, the second half in
// stretches of `stretch` bytes.
removal::FilterSettings inHalves(std::uint64_t stretch, std::size_t keptBytesLimit = std::size_t{1} << 20) {
    removal::FilterSettings settings;
    settings.halves.from = 0;
    settings.halves.needsAnIdleProcessor = false;
    settings.halves.stretch = stretch;
    // Callers pass 30 or 40 here instead of the default of 1 << 20 bytes, so both a small and a
    // large limit are exercised.
    settings.halves.keptBytesLimit = keptBytesLimit;
    return settings;
}

// The reference run: halving is turned off with never() and every other setting is left at its
// default, even when the halved run it is compared with changes block or buffer sizes.
removal::FilterSettings onOneThread() {
    removal::FilterSettings settings;
    settings.halves = removal::HalvingPolicy::never();
    return settings;
}

// Catches RunFailure so that a failing run still yields an Ending; the output bytes are taken
// after the try, so what was written before a failure is compared too.
Ending run(MemorySource& source, const removal::FilterSettings& settings, removal::RunProgress& progress) {
    testing_support::MemorySink output;
    removal::KeyTable keys;
    Ending ending;
    try {
        const removal::FilterOutcome outcome =
            removal::filterSource(source, output, keys, progress, source.size(), settings);
        ending.kept = outcome.kept;
        ending.cancelled = outcome.cancelled;
    } catch (const removal::RunFailure& failure) {
        ending.failure = failure.kind();
        ending.description = texts::failureDescription(failure);
    }
    ending.result = output.bytes();
    return ending;
}

// Wraps the bytes in a MemorySource built from pieces and failFrom, where failFrom defaults to
// MemorySource::never, and runs it with an UnwatchedProgress.
Ending run(const std::string& bytes, const removal::FilterSettings& settings, std::vector<std::size_t> pieces = {},
           std::uint64_t failFrom = MemorySource::never) {
    MemorySource source(bytes, std::move(pieces), failFrom);
    removal::UnwatchedProgress unwatched;
    return run(source, settings, unwatched);
}

// The failure kind is asserted first, then its text, the result bytes and kept, and each ASSERT
// stops at the first mismatch; cancelled is not compared.
void expectSameEnding(const Ending& actual, const Ending& expected, const std::string& what) {
    ASSERT_EQ(actual.failure, expected.failure) << what;
    ASSERT_EQ(actual.description, expected.description) << what;
    ASSERT_EQ(actual.result, expected.result) << what;
    ASSERT_EQ(actual.kept, expected.kept) << what;
}

// Each seed is checked twice: against the oracle's removal, and against the same source and pieces
// run on one thread.
TEST(Halves, RandomSourcesEndAsOnOneThread) {
    for (unsigned seed = 1; seed <= 2000; seed += testing_support::seedStride) {
        std::mt19937 random(seed);
        std::string source = testing_support::troublesomeSource(random);
        if (seed % 3 == 0) source += testing_support::troublesomeSource(random);
        const oracle::Outcome expected = oracle::removeDuplicates(source);

        // The stretch is drawn from 0 to 300 bytes, and every fifth seed also gets a kept-bytes
        // limit of 40 instead of 1 << 20.
        removal::FilterSettings settings = inHalves(std::uniform_int_distribution<std::uint64_t>(0, 300)(random),
                                              seed % 5 == 0 ? 40 : std::size_t{1} << 20);
        // Even seeds shrink the read block to 1 to 200 bytes and the write buffer to 1 to 100
        // bytes, so lines span many reads.
        if (seed % 2 == 0) {
            settings.sizes.readBlock = std::uniform_int_distribution<std::size_t>(1, 200)(random);
            settings.sizes.writeBuffer = std::uniform_int_distribution<std::size_t>(1, 100)(random);
        }
        const auto methods = removal::supportedScanMethods();
        settings.scanMethod = methods[seed % methods.size()];
        std::vector<std::size_t> pieces;
        // Seeds that leave a remainder of 1 when divided by 4 are read through six short pieces of
        // 1 to 120 bytes each.
        if (seed % 4 == 1)
            for (int i = 0; i < 6; ++i) pieces.push_back(std::uniform_int_distribution<std::size_t>(1, 120)(random));

        const Ending actual = run(source, settings, pieces);
        ASSERT_EQ(actual.failure, expected.failure) << "seed " << seed;
        ASSERT_EQ(actual.result, expected.result) << "seed " << seed;
        // run leaves kept at 0 on a failure, so kept is checked against the oracle only when the
        // oracle reports no failure.
        if (!expected.failure) {
            ASSERT_EQ(actual.kept, expected.kept) << "seed " << seed;
        }
        // The failure names the line that one thread names.
        expectSameEnding(actual, run(source, onOneThread(), pieces), "seed " + std::to_string(seed));
    }
}

// Stretches of 0, 5000 and 1 << 30 bytes must each end exactly as the one-thread run does, the
// failure text included.
TEST(Halves, TheKeyTableFillsAtTheSameRecord) {
    for (unsigned seed = 1; seed <= 6; ++seed) {
        std::mt19937 random(seed);
        const std::string source = testing_support::manyKeysSource(random);
        const Ending oneThread = run(source, onOneThread());
        for (const std::uint64_t stretch : {std::uint64_t{0}, std::uint64_t{5000}, std::uint64_t{1} << 30})
            expectSameEnding(run(source, inHalves(stretch)), oneThread, "seed " + std::to_string(seed));
    }
}

// Sources whose trouble lies in the second half, or on either side of the
// middle; the middle of each is where the cut is looked for.
struct TroubleCase {
    // This also names each test instance, through the lambda given to INSTANTIATE_TEST_SUITE_P.
    const char* name;
    std::string source;
};

// Records numbered from `from`, whose keys repeat every `keys` records.
std::string records(int from, int count, const std::string& tail = "", int keys = 23) {
    // For example, records(0, 2) gives WP,0,k0,c,d,e\r\n and then WP,1,k1,c,d,e\r\n; with keys at
    // 23, record 23 has key k0 again; a tail is placed after the e and before the line end.
    std::string text;
    for (int number = from; number < from + count; ++number)
        text += "WP," + std::to_string(number) + ",k" + std::to_string(number % keys) + ",c,d,e" + tail + "\r\n";
    return text;
}

// Runs of 33000, 70000, 5000 and 3000 bytes are far longer than the 7- and 256-byte blocks tried
// below, and the last case has bare line feeds, both before \r\n and on their own.
const TroubleCase troubleCases[] = {
    {"TooFewFieldsLate", "H\r\n" + records(0, 200) + "WP,1,2,3\r\n" + records(200, 50)},
    {"TooFewFieldsRightAfterTheMiddle", "H\r\n" + records(0, 100) + "WP,x\r\n" + records(100, 99)},
    {"CommaTooFarOut", "H\r\n" + records(0, 150) + "WP,1,2," + std::string(33000, 'z') + ",4,5\r\n" + records(150, 20)},
    {"LongKeptRecordInTheSecondHalf",
     "H\r\n" + records(0, 60) + "WP,long,a,b,c," + std::string(70000, 'y') + "\r\n" + records(60, 60)},
    {"OnlyTheHeaderBeforeTheMiddle", "HEADER" + std::string(5000, 'h') + "\r\n" + records(0, 30)},
    {"NoLineEndAfterTheMiddle", "H\r\n" + records(0, 5) + "WP,last,a,b,c," + std::string(3000, 'q')},
    {"LineFeedRightAfterTheCut", "H\r\n" + records(0, 40, ",\n") + "\n\n" + records(40, 40, "\n")},
};

class HalvesTrouble : public ::testing::TestWithParam<TroubleCase> {};

TEST_P(HalvesTrouble, EndsAsOnOneThread) {
    const std::string& source = GetParam().source;
    // The one-thread run must first match the oracle's result; it then serves as the reference for
    // 3 stretches × 2 limits × 3 blocks = 18 halved runs.
    const Ending oneThread = run(source, onOneThread());
    const oracle::Outcome expected = oracle::removeDuplicates(source);
    ASSERT_EQ(oneThread.result, expected.result);
    for (const std::uint64_t stretch : {std::uint64_t{0}, std::uint64_t{64}, std::uint64_t{4096}})
        for (const std::size_t limit : {std::size_t{30}, std::size_t{1} << 20})
            for (const std::size_t block : {std::size_t{7}, std::size_t{256}, removal::LineReader::defaultBlockSize}) {
                removal::FilterSettings settings = inHalves(stretch, limit);
                settings.sizes.readBlock = block;
                expectSameEnding(run(source, settings), oneThread,
                                 "stretch " + std::to_string(stretch) + ", limit " + std::to_string(limit) +
                                     ", block " + std::to_string(block));
            }
}

INSTANTIATE_TEST_SUITE_P(Sources, HalvesTrouble, ::testing::ValuesIn(troubleCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The one-thread run must fail as SourceUnreadable at each offset, and the halved runs with
// stretch 0 or 500 must then end identically, including the bytes written before the failure.
TEST(Halves, AReadThatFailsFailsAfterTheLinesBeforeIt) {
    const std::string source = "H\r\n" + records(0, 400);
    // In the first half, just past the middle, and near the end.
    for (const std::uint64_t failFrom : {source.size() / 4, source.size() / 2 + 10, source.size() - 30}) {
        const Ending oneThread = run(source, onOneThread(), {}, failFrom);
        ASSERT_EQ(oneThread.failure, removal::FailureKind::SourceUnreadable);
        for (const std::uint64_t stretch : {std::uint64_t{0}, std::uint64_t{500}})
            expectSameEnding(run(source, inHalves(stretch), {}, failFrom), oneThread,
                             "fail from " + std::to_string(failFrom));
    }
}

TEST(Halves, ProgressCountsBothHalvesAndAStopLeavesWholeLinesOfTheResult) {
    // Every key new: the result grows all along.
    const std::string source = "H\r\n" + records(0, 3000, "", 3000);
    const std::string fullResult = oracle::removeDuplicates(source).result;
    removal::FilterSettings settings = inHalves(2000);
    settings.sizes.readBlock = 512;

    MemorySource whole(source);
    ScriptedProgress counting;
    const Ending ended = run(whole, settings, counting);
    EXPECT_EQ(ended.result, fullResult);
    // There must be at least three reports, and no reported count may fall below the one before
    // it, even though two halves report.
    ASSERT_GE(counting.consumed.size(), 3u);
    for (std::size_t call = 1; call < counting.consumed.size(); ++call)
        EXPECT_GE(counting.consumed[call], counting.consumed[call - 1]) << "call " << call;
    EXPECT_LE(counting.consumed.back(), source.size());

    // Stops are requested at report 1, 8, 15 and so on, each time on a fresh source and a fresh
    // progress.
    for (int stopAt = 1; stopAt < static_cast<int>(counting.consumed.size()); stopAt += 7) {
        MemorySource stopped(source);
        ScriptedProgress progress;
        progress.stopAt = stopAt;
        const Ending ending = run(stopped, settings, progress);
        if (!ending.cancelled) continue;  // asked once everything was read: too late to matter
        // A stopped result must be a prefix of the full one and end in \r\n, so it holds only
        // whole lines; it must also be shorter, so the stop actually cut something.
        EXPECT_EQ(fullResult.compare(0, ending.result.size(), ending.result), 0) << "stop at " << stopAt;
        EXPECT_EQ(ending.result.substr(ending.result.size() - 2), "\r\n") << "stop at " << stopAt;
        EXPECT_LT(ending.result.size(), fullResult.size()) << "stop at " << stopAt;
    }
}

}  // namespace
