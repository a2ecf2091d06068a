// What happens to the result once the filtering ends: the lines written are
// committed (put in place and forced to the disk) and the result closed
// before the outcome goes on, and a write failure on the way out is never
// hidden behind the failure before it.
#include "removal/filter_run.h"
#include "texts/failure_texts.h"

#include <gtest/gtest.h>

#include <cerrno>

#include <string>
#include <vector>

#include "removal/run_failure.h"
#include "support/memory_streams.h"

namespace {

using removal::FailureKind;
using removal::KeyTable;
using removal::RunFailure;
using testing_support::MemorySink;
using testing_support::MemorySource;

// Records the order of what the filter asks of its result; commit can fail.
class RecordingSink : public removal::ResultSink {
public:
    bool failCommit = false;
    std::vector<std::string> events;
    std::string bytes;

    void writeAll(const char* data, std::size_t size) override {
        if (events.empty() || events.back() != "write") events.push_back("write");
        bytes.append(data, size);
    }
    void commit() override {
        events.push_back("commit");
        if (failCommit) throw removal::writeFailed("/r/ddd_new.txt", EIO);
    }
    void commitWholeLines() override {
        events.push_back("commit whole lines");
        if (failCommit) throw removal::writeFailed("/r/ddd_new.txt", EIO);
    }
    removal::ResultState state() const noexcept override { return removal::ResultState::WholeLines; }
    bool dropWritten() noexcept override {
        events.push_back("drop");
        return true;
    }
    void close() override { events.push_back("close"); }
    void closeQuietly() noexcept override { events.push_back("close quietly"); }
};

const std::string goodSource = "H\r\nWP,1,a,b,c,\r\nWP,2,a,b,c,\r\nWP,3,a,b,d,\r\n";
const std::string badSource = "H\r\nWP,1,a,b,c,\r\nWP,bad\r\nWP,3,a,b,d,\r\n";

struct OrderCase {
    const char* name;
    std::string source;
    bool failCommit;
    std::optional<FailureKind> failure;
    std::vector<std::string> events;
    const char* alsoNamed;  // the first failure, named in a later write failure
};

const OrderCase orderCases[] = {
    {"Complete", goodSource, false, std::nullopt, {"write", "commit", "close"}, nullptr},
    {"RecordFailureCommitsFirst",
     badSource,
     false,
     FailureKind::RecordTooFewFields,
     {"write", "commit whole lines", "close"},
     nullptr},
    {"FailingSyncIsAWriteFailure",
     goodSource,
     true,
     FailureKind::WriteFailed,
     {"write", "commit", "close quietly"},
     nullptr},
    {"FailingSyncAfterARecordFailureNamesBoth",
     badSource,
     true,
     FailureKind::WriteFailed,
     {"write", "commit whole lines", "close quietly"},
     "В записи WP мало полей"},
    {"EmptySourceStillCommitsTheEmptyResult", "", false, FailureKind::SourceEmpty, {"commit", "close"}, nullptr},
};

class FilterIntoResult : public ::testing::TestWithParam<OrderCase> {};

TEST_P(FilterIntoResult, CommitsAndClosesBeforeTheOutcomeGoesOn) {
    const OrderCase& order = GetParam();
    MemorySource source(order.source);
    RecordingSink sink;
    sink.failCommit = order.failCommit;
    KeyTable keys;
    std::optional<FailureKind> failure;
    std::string description;
    std::vector<std::string> eventsAtOutcome;
    try {
        removal::UnwatchedProgress unwatched;
        const int kept = removal::filterIntoResult(source, sink, keys, "ddd.txt", unwatched, 0).kept;
        eventsAtOutcome = sink.events;
        EXPECT_EQ(kept, 2);
    } catch (const RunFailure& raised) {
        eventsAtOutcome = sink.events;
        failure = raised.kind();
        description = texts::failureDescription(raised);
    }
    EXPECT_EQ(failure, order.failure) << description;
    EXPECT_EQ(eventsAtOutcome, order.events);
    if (order.alsoNamed != nullptr) {
        EXPECT_NE(description.find(texts::systemErrorText(EIO)), std::string::npos) << description;
        EXPECT_NE(description.find(order.alsoNamed), std::string::npos) << description;
    }
}

INSTANTIATE_TEST_SUITE_P(Outcomes, FilterIntoResult, ::testing::ValuesIn(orderCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Small write buffers and a sink that fills up: a write fails after earlier
// ones succeeded, before or after a bad record. What reached the sink is a
// prefix of the full output, and a write failure found while flushing after
// the bad record says so and names the record's failure.
struct WriteLimitCase {
    const char* name;
    std::size_t writeBuffer;
    std::size_t limit;
    FailureKind failure;
    bool namesRecordFailure;
};

std::string recordsThenBadOne() {
    std::string source = "HEADER\r\n";
    for (int number = 0; number < 20; ++number) source += "WP,x,k" + std::to_string(number) + ",c,d,\r\n";
    return source + "WP,bad\r\nWP,late,a,b,c,\r\n";
}
const std::size_t bytesBeforeBadRecord = recordsThenBadOne().find("WP,bad");

const WriteLimitCase writeLimitCases[] = {
    {"EverythingFits", 16, std::size_t(-1), FailureKind::RecordTooFewFields, false},
    {"ExactlyFits", 64, bytesBeforeBadRecord, FailureKind::RecordTooFewFields, false},
    {"LargeBufferFlushedOnlyAfterTheBadRecord", std::size_t{1} << 20, 100, FailureKind::WriteFailed, true},
    {"LargeBufferNothingFits", std::size_t{1} << 20, 0, FailureKind::WriteFailed, true},
    {"SmallBufferFailsAfterEarlierWrites", 64, 100, FailureKind::WriteFailed, false},
    {"TinyBufferFailsMidLine", 8, 37, FailureKind::WriteFailed, false},
    {"SmallBufferFailsOnlyAtTheLastFlush", 64, bytesBeforeBadRecord - 3, FailureKind::WriteFailed, true},
};

class WriteLimits : public ::testing::TestWithParam<WriteLimitCase> {};

TEST_P(WriteLimits, ReportTheWriteFailureAndKeepAPrefix) {
    const WriteLimitCase& limits = GetParam();
    const std::string source = recordsThenBadOne();
    MemorySource input(source);
    MemorySink sink(limits.limit);
    KeyTable keys;
    removal::FilterSettings settings;
    settings.sizes.writeBuffer = limits.writeBuffer;
    try {
        removal::UnwatchedProgress unwatched;
        static_cast<void>(removal::filterSource(input, sink, keys, unwatched, 0, settings));
        FAIL() << "no failure raised";
    } catch (const RunFailure& raised) {
        EXPECT_EQ(raised.kind(), limits.failure) << texts::failureDescription(raised);
        const std::string description = texts::failureDescription(raised);
        EXPECT_EQ(description.find("В записи WP мало полей") != std::string::npos, limits.namesRecordFailure)
            << description;
    }
    EXPECT_EQ(sink.bytes(), source.substr(0, sink.bytes().size()));
    EXPECT_LE(sink.bytes().size(), bytesBeforeBadRecord);
}

INSTANTIATE_TEST_SUITE_P(Limits, WriteLimits, ::testing::ValuesIn(writeLimitCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
