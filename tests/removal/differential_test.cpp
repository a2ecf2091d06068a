// The real filter against the simple one in the test folder, on many seeded
// random sources made of the pieces that make trouble likely, with every
// scanning method that the CPU runs. Both must give the same result bytes and
// the same outcome: n, or the kind of failure.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "oracle/simple_removal.h"
#include "removal/filter_run.h"
#include "removal/run_failure.h"
#include "support/memory_streams.h"
#include "support/random_source.h"
#include "support/seed_sample.h"

namespace {

struct RealOutcome {
    std::string result;
    std::optional<removal::FailureKind> failure;
    int kept = 0;
};

RealOutcome runReal(const std::string& source, std::vector<std::size_t> pieces, const removal::FilterSettings& settings) {
    testing_support::MemorySource input(source, std::move(pieces));
    testing_support::MemorySink output;
    removal::KeyTable keys;
    RealOutcome outcome;
    try {
        removal::UnwatchedProgress unwatched;
        outcome.kept = removal::filterSource(input, output, keys, unwatched, 0, settings).kept;
    } catch (const removal::RunFailure& failure) {
        outcome.failure = failure.kind();
    }
    outcome.result = output.bytes();
    return outcome;
}

// With every scanning method that this CPU runs.
void expectSameOutcome(const std::string& source, const oracle::Outcome& expected,
                       const std::vector<std::size_t>& pieces, unsigned seed, removal::FilterSettings settings = {}) {
    for (const removal::ScanMethod method : removal::supportedScanMethods()) {
        settings.scanMethod = method;
        const RealOutcome actual = runReal(source, pieces, settings);
        const char* name = removal::scanMethodName(method);
        ASSERT_EQ(actual.failure, expected.failure) << "seed " << seed << ", " << name;
        ASSERT_EQ(actual.result, expected.result) << "seed " << seed << ", " << name;
        if (!expected.failure) {
            ASSERT_EQ(actual.kept, expected.kept) << "seed " << seed << ", " << name;
        }
    }
}

TEST(Differential, RandomSourcesAgreeWithTheSimpleRemoval) {
    constexpr unsigned cases = 3000;
    for (unsigned seed = 1; seed <= cases; seed += testing_support::seedStride) {
        std::mt19937 random(seed);
        const std::string source = testing_support::troublesomeSource(random);
        std::vector<std::size_t> pieces;
        for (int i = 0; i < 8; ++i) pieces.push_back(std::uniform_int_distribution<std::size_t>(1, 300)(random));
        if (seed % 4 == 0) pieces.clear();  // whole blocks too
        removal::FilterSettings settings;
        if (seed % 3 == 0) {
            settings.sizes.readBlock = std::uniform_int_distribution<std::size_t>(1, 200)(random);
            settings.sizes.writeBuffer = std::uniform_int_distribution<std::size_t>(1, 100)(random);
        }
        expectSameOutcome(source, oracle::removeDuplicates(source), pieces, seed, settings);
    }
}

TEST(Differential, ManyKeysReachTheTableLimitAlike) {
    for (unsigned seed = 1; seed <= 10; seed += testing_support::seedStride) {
        std::mt19937 random(seed);
        const std::string source = testing_support::manyKeysSource(random);
        const oracle::Outcome expected = oracle::removeDuplicates(source);
        expectSameOutcome(source, expected, {}, seed);
        expectSameOutcome(source, expected, {4093, 17, 65536}, seed);
    }
}

TEST(Differential, RecordsAtTheEdgeOfTheirDecidingStartAgree) {
    // The fifth comma (or the last of fewer) around position 32766, with the
    // line ending there or going on far past what is copied of it.
    unsigned number = 0;
    for (const std::size_t commas : {std::size_t{3}, std::size_t{5}}) {
        for (std::size_t lastComma = 32762; lastComma <= 32769; ++lastComma) {
            for (const std::string& tail : {std::string(), std::string("t"), std::string(",x"),
                                            std::string(40000, 't'), std::string(40000, 't') + ","}) {
                // "WP," then z's, then ",k" pieces, then the last comma at 1-based position lastComma.
                std::string record = "WP," + std::string(lastComma - 4 - 2 * (commas - 2), 'z');
                for (std::size_t k = 2; k < commas; ++k) record += ",k";
                record += ',';
                ASSERT_EQ(record.size(), lastComma);
                const std::string source = "H\r\nWP,1,a,b,c,\r\n" + record + tail + "\r\nWP,2,a,b,d,\r\n";
                const oracle::Outcome expected = oracle::removeDuplicates(source);
                for (const std::size_t block : {std::size_t{7}, std::size_t{4096}, removal::LineReader::defaultBlockSize})
                    expectSameOutcome(source, expected, {}, ++number, {{block, 100}, removal::ScanMethod::Plain, {}});
            }
        }
    }
}

}  // namespace
