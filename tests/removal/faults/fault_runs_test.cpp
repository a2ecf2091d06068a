// A whole removal with a fault at each of its calls to the system: the Nth
// call fails with one of the errors a file system gives (no room, an I/O
// error, a quota, an interrupted call, no permission, a read-only file
// system, no memory), or the run "crashes" there (from that call on nothing
// reaches the disk). Besides small sources, one that with small blocks
// reaches a second thread's half, lines held back on a full disk and the
// copy of the lines over an old result in place. Whatever call it is,
// the source keeps its bytes, a success leaves exactly the new result, a
// failure comes as a RunFailure in Russian and leaves the old result (none
// where there was none) or what the run's rules allow, no temporary file
// stays beside the result, and after a crash the next run succeeds and
// clears what the crashed one left.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <optional>
#include <set>
#include <string>

#include "failing_allocations.h"
#include "fault_plan.h"
#include "oracle/simple_removal.h"
#include "faulty_system.h"
#include "removal/removal_command.h"
#include "removal/run_failure.h"
#include "texts/failure_texts.h"
#include "support/fake_view.h"
#include "support/small_runs.h"
#include "support/temp_folder.h"

namespace {

using removal::system::Error;
using removal::system::ErrorKind;
using removal_tests::FaultMode;
using removal_tests::faultPlan;
using testing_support::readFile;
using testing_support::TempFolder;
using testing_support::writeFile;

const std::string recordsSource =
    "Header\r\nWP,1,a,b,c,\r\nWP,2,a,b,c,\r\nnot a record\r\nWP,3,a,b,d,\r\nWP,4,e,f,g,\r\n";
const std::string recordsResult = "Header\r\nWP,1,a,b,c,\r\nWP,3,a,b,d,\r\nWP,4,e,f,g,\r\n";
const std::string headerOnly = "Header\r\n";
// Longer than the new result: a result written over in place must lose its tail.
const std::string oldResult =
    "Old header\r\nWP,7,old,old,old,\r\nWP,8,old,old,old,\r\nWP,9,old,old,old,\r\nWP,10,old,old,old,\r\n"
    "WP,11,old,old,old,\r\n";

#ifdef _WIN32
constexpr int ioErrorCode = 1117;  // ERROR_IO_DEVICE
#else
constexpr int ioErrorCode = EIO;
#endif

// Many records over many 4 KiB blocks: the lines are written in several
// calls, so that a full disk at one of them holds the rest back, and the
// source is large enough for a second thread to take its back half.
std::string largeSource() {
    std::string bytes = "Header of a large source\r\n";
    for (int line = 0; line < 1200; ++line) {
        if (line % 13 == 4) bytes += "RT,not a record\r\n";
        bytes += "WP," + std::to_string(line) + ",k" + std::to_string(line * 7 % 700) + ",b,c,tail\r\n";
    }
    return bytes;
}

struct StartingState {
    const char* name;
    bool oldResult;
    bool secondName;      // the old result has another name (a hard link)
    bool headerOnly;      // a source without records
    bool large = false;   // largeSource(), read with smallRunSettings()
    bool halves = false;  // and its back half on a second thread
};

void PrintTo(const StartingState& state, std::ostream* out) { *out << state.name; }

struct Fault {
    const char* name;
    FaultMode mode;
    Error error;
};

// What a failed run may leave besides the old result, as the run's rules have it.
struct Allowance {
    // The lines written before a failure that ended the filtering are
    // committed: the header and the whole records written so far.
    bool linesSoFar = false;
    // Written over in place, a crash may leave the new lines' beginning
    // followed by the rest of the old result's bytes.
    bool newOverOld = false;
};

Allowance allowanceFor(const StartingState& state, const std::string& faultedCall, bool crash) {
    // The old result is written over in place where it has other names, and
    // where no file of its own can be had or given the old one's owner or
    // attributes.
    const bool inPlace = state.secondName || faultedCall == "createPrivateFile" || faultedCall == "carryOverOwner" ||
                         faultedCall == "carryOverAttributes";
    // The filtering's own calls: reading the source, writing the lines.
    const bool duringFiltering = faultedCall == "readSome" || faultedCall == "readAt" || faultedCall == "writeAll";
    return {inPlace || (duringFiltering && !crash), inPlace && crash && state.oldResult};
}

// Whether `bytes` is the header and whole records of `expected`, from its
// start. Not one line is no result: it would cost the old one for nothing.
bool wholeLinesOf(const std::string& bytes, const std::string& expected) {
    return expected.starts_with(bytes) && bytes.ends_with("\r\n");
}

// Whether `bytes` is the beginning of `expected` followed by `old` from there on, or part of it.
bool newOverOld(const std::string& bytes, const std::string& expected, const std::string& old) {
    std::size_t common = 0;
    while (common < bytes.size() && common < expected.size() && bytes[common] == expected[common]) ++common;
    const std::string rest = bytes.substr(common);
    return common <= old.size() && old.compare(common, rest.size(), rest) == 0;
}

bool hasCyrillic(const std::string& text) {
    for (const char byte : text)
        if (byte == '\xD0' || byte == '\xD1') return true;
    return false;
}

std::string typed(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return {text.begin(), text.end()};
}

struct RunEnd {
    bool succeeded = false;
    bool outOfMemory = false;
    std::optional<removal::FailureKind> failure;
    std::optional<removal::ResultState> left;  // what the failure says the result holds
    removal::FailureReason reason = removal::FailureReason::None;
    std::string text;  // the failure's description, or the last message
};

class FaultRuns : public ::testing::TestWithParam<StartingState> {
protected:
    void SetUp() override {
        faulty.emplace(removal_tests::faultySystem());
        source = folder / "ddd.txt";
        result = folder / "ddd_new.txt";
        secondName = folder / "second_name.txt";
        sourceBytes = GetParam().large ? largeSource() : GetParam().headerOnly ? headerOnly : recordsSource;
        const oracle::Outcome simple = oracle::removeDuplicates(sourceBytes);
        expected = simple.result;
        // n + 2 lines, n the records kept.
        summary = "info: Сформировано " + std::to_string(simple.kept + 2) + " строк.";
        if (GetParam().large) settings = testing_support::smallRunSettings(GetParam().halves);
        // The simple removal agrees with the result written out here.
        if (!GetParam().large && !GetParam().headerOnly) {
            EXPECT_EQ(expected, recordsResult);
        }
#ifndef _WIN32
        // The lines' temporary files outside the result's folder go here,
        // where the test sees what stays.
        const char* previous = std::getenv("TMPDIR");
        if (previous != nullptr) previousTemporary = previous;
        std::filesystem::create_directory(temporary);
        ::setenv("TMPDIR", temporary.string().c_str(), 1);
#endif
    }

    void TearDown() override {
        faultPlan().reset();
        faulty.reset();
#ifndef _WIN32
        if (previousTemporary) {
            ::setenv("TMPDIR", previousTemporary->c_str(), 1);
        } else {
            ::unsetenv("TMPDIR");
        }
#endif
    }

    void arrange() {
        for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
            if (entry.path() != temporary) std::filesystem::remove(entry.path());
        writeFile(source, sourceBytes);
        if (GetParam().oldResult) writeFile(result, oldResult);
        if (GetParam().secondName) std::filesystem::create_hard_link(result, secondName);
    }

    RunEnd run() const {
        testing_support::FakeView view;
        view.texts[0] = typed(source);
        view.texts[1] = typed(result);
        view.answers = {removal::Answer::Yes};
        RunEnd end;
        // Memory fails, where asked, during the run alone.
        if (memoryFault) {
            removal_tests::allocations::failAt(memoryFault->allocation, memoryFault->andAfter);
        } else {
            removal_tests::allocations::countOnly();
        }
        try {
            removal::runRemoval(view, settings);
            removal_tests::allocations::disarm();
            end.succeeded = true;
            if (!view.messages.empty()) end.text = view.messages.back();
        } catch (const removal::RunFailure& failure) {
            removal_tests::allocations::disarm();
            end.failure = failure.kind();
            end.left = failure.resultState();
            end.reason = failure.reason();
            end.outOfMemory = failure.kind() == removal::FailureKind::OutOfMemory;
            end.text = texts::failureDescription(failure);
        } catch (const std::bad_alloc&) {
            // Not even the report's text could be had.
            removal_tests::allocations::disarm();
            end.outOfMemory = true;
            end.text = "std::bad_alloc";
        } catch (const std::exception& other) {
            removal_tests::allocations::disarm();
            end.text = std::string("not a RunFailure: ") + other.what();
        }
        return end;
    }

    std::optional<std::string> resultNow() const {
        if (!std::filesystem::exists(result)) return std::nullopt;
        return readFile(result);
    }

    // Names in the result's folder and the temporary folder that no run should leave.
    std::set<std::string> leftovers() const {
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
            const std::filesystem::path name = entry.path().filename();
            if (entry.path() == temporary || entry.path() == source || entry.path() == result ||
                entry.path() == secondName)
                continue;
            names.insert(typed(name));
        }
        if (std::filesystem::exists(temporary))
            for (const auto& entry : std::filesystem::directory_iterator(temporary))
                names.insert("temporary folder: " + typed(entry.path().filename()));
        return names;
    }

    static std::string listed(const std::set<std::string>& names) {
        std::string text;
        for (const std::string& name : names) text += (text.empty() ? "" : ", ") + name;
        return text;
    }

    static std::string shown(const std::optional<std::string>& bytes) {
        if (!bytes) return "absent";
        std::string text = std::to_string(bytes->size()) + " bytes: ";
        for (const char byte : *bytes)
            text += byte == '\r' ? std::string("\\r") : byte == '\n' ? "\\n" : std::string(1, byte);
        return text;
    }

    std::size_t cleanRun();
    void failingAnyCall();
    void crashAtAnyCall();
    std::string runWith(const Fault& fault, std::size_t call, RunEnd& end);

    // The promises of a run that ended as `end`, after `when`.
    void check(const RunEnd& end, const std::string& when, const Allowance& allowance) const {
        EXPECT_EQ(readFile(source), sourceBytes) << when << ": the source changed";
        const std::optional<std::string> now = resultNow();
        if (end.succeeded) {
            EXPECT_EQ(now, expected) << when << ": a success left " << shown(now);
            EXPECT_EQ(end.text, summary) << when;
            if (GetParam().secondName) {
                EXPECT_EQ(readFile(secondName), expected) << when << ": the result's other name kept old lines";
            }
            return;
        }
        EXPECT_TRUE(end.failure.has_value() || end.outOfMemory) << when << ": " << end.text;
        if (end.text != "std::bad_alloc") {
            EXPECT_TRUE(hasCyrillic(end.text)) << when << ": the failure's text is not Russian: " << end.text;
        }
        const std::optional<std::string> before =
            GetParam().oldResult ? std::optional<std::string>(oldResult) : std::nullopt;
        const auto left = [&](removal::ResultState state) { return end.left == state; };
        // In place, where the old lines after the new ones could not be cut, and the failure says so.
        const bool tailTold = left(removal::ResultState::NewLinesThenOldTail) && now &&
                              now->size() == oldResult.size() && now->starts_with(expected) &&
                              newOverOld(*now, expected, oldResult);
        // The whole new result where a step after its putting in place failed.
        const bool allowed = tailTold || now == before || now == expected ||
                             (allowance.linesSoFar && now && wholeLinesOf(*now, expected)) ||
                             (allowance.newOverOld && now && newOverOld(*now, expected, oldResult));
        EXPECT_TRUE(allowed) << when << ": the failure (" << end.text << ") left " << shown(now);
        // And the failure says what the result holds.
        EXPECT_TRUE(end.left.has_value() || end.text == "std::bad_alloc") << when << ": " << end.text;
        if (left(removal::ResultState::AsBefore)) {
            EXPECT_EQ(now, before) << when << ": " << end.text << " but it holds " << shown(now);
        }
        if (left(removal::ResultState::NoneMade)) {
            EXPECT_EQ(now, std::nullopt) << when << ": " << end.text << " but it holds " << shown(now);
        }
        if (left(removal::ResultState::WholeLines)) {
            EXPECT_NE(now, before) << when << ": " << end.text << " but it is as it was";
        }
        if (left(removal::ResultState::Complete)) {
            EXPECT_EQ(now, expected) << when << ": " << end.text << " but it holds " << shown(now);
        }
        // No other program touches the folder here: a failed call is never
        // told as its doing.
        EXPECT_NE(end.reason, removal::FailureReason::FolderGone) << when << ": " << end.text;
        EXPECT_NE(end.reason, removal::FailureReason::ReplacedMeanwhile) << when << ": " << end.text;
    }

    struct MemoryFault {
        std::size_t allocation;
        bool andAfter;
    };
    std::optional<MemoryFault> memoryFault;  // where memory runs out during run()

    // The runs' seam for the case's length: the platform's, wrapped by the fault plan.
    std::optional<removal::system::UsingSystem> faulty;

    TempFolder folder;
    std::filesystem::path temporary = folder / "tmp";
    std::filesystem::path source;
    std::filesystem::path result;
    std::filesystem::path secondName;
    std::string sourceBytes;
    removal::FilterSettings settings;
    std::string expected;
    std::string summary;
    std::optional<std::string> previousTemporary;
};

// Counts the calls of a clean run and returns their number.
std::size_t FaultRuns::cleanRun() {
    arrange();
    faultPlan().reset();
    const RunEnd clean = run();
    const std::size_t calls = faultPlan().calls();
    EXPECT_TRUE(clean.succeeded) << clean.text;
    EXPECT_EQ(resultNow(), expected);
    std::string names;
    for (std::size_t call = 1; call <= calls; ++call) names += (call > 1 ? ", " : "") + faultPlan().nameOf(call);
    std::printf("%s: %zu calls: %s\n", GetParam().name, calls, names.c_str());
    return calls;
}

// One run with `fault` at call number `call`; the call's name.
std::string FaultRuns::runWith(const Fault& fault, std::size_t call, RunEnd& end) {
    arrange();
    if (fault.mode == FaultMode::CrashFrom) {
        faultPlan().crashAt(call, fault.error);
    } else {
        faultPlan().failCall(call, fault.error);
    }
    end = run();
    const std::string faulted = faultPlan().nameOf(call);
    faultPlan().reset();
    return faulted;
}

// The errors a call may fail with, as the platform's seam tells them.
#ifdef _WIN32
const Fault failures[] = {
    {"no room", FaultMode::FailOne, Error{ErrorKind::NoRoom, 112}},              // ERROR_DISK_FULL
    {"an I/O error", FaultMode::FailOne, Error{ErrorKind::Other, ioErrorCode}},  // ERROR_IO_DEVICE
    {"a quota", FaultMode::FailOne, Error{ErrorKind::NoRoom, 1295}},             // ERROR_DISK_QUOTA_EXCEEDED
    {"interrupted", FaultMode::FailOne, Error{ErrorKind::Other, 995}},           // ERROR_OPERATION_ABORTED
    {"no permission", FaultMode::FailOne, Error{ErrorKind::AccessDenied, 5}},    // ERROR_ACCESS_DENIED
    {"read-only", FaultMode::FailOne, Error{ErrorKind::AccessDenied, 19}},       // ERROR_WRITE_PROTECT
    {"no memory", FaultMode::FailOne, Error{ErrorKind::OutOfMemory, 8}},         // ERROR_NOT_ENOUGH_MEMORY
};
#else
const Fault failures[] = {
    {"no room", FaultMode::FailOne, Error{ErrorKind::NoRoom, ENOSPC}},
    {"an I/O error", FaultMode::FailOne, Error{ErrorKind::Other, ioErrorCode}},
    {"a quota", FaultMode::FailOne, Error{ErrorKind::NoRoom, EDQUOT}},
    {"interrupted", FaultMode::FailOne, Error{ErrorKind::Other, EINTR}},
    {"no permission", FaultMode::FailOne, Error{ErrorKind::AccessDenied, EACCES}},
    {"read-only", FaultMode::FailOne, Error{ErrorKind::AccessDenied, EROFS}},
    {"no memory", FaultMode::FailOne, Error{ErrorKind::OutOfMemory, ENOMEM}},
};
#endif

void FaultRuns::failingAnyCall() {
    const std::size_t calls = cleanRun();
    ASSERT_GT(calls, 5u);
    int faultRuns = 0;
    for (std::size_t call = 1; call <= calls; ++call) {
        for (const Fault& fault : failures) {
            RunEnd end;
            const std::string faulted = runWith(fault, call, end);
            ++faultRuns;
            const std::string when =
                fault.name + std::string(" at call ") + std::to_string(call) + " (" + faulted + ")";
            check(end, when, allowanceFor(GetParam(), faulted, false));
            const std::set<std::string> left = leftovers();
            EXPECT_TRUE(left.empty()) << when << ": left " << listed(left);
        }
    }
    std::printf("%s: %d runs with a failing call\n", GetParam().name, faultRuns);
}

void FaultRuns::crashAtAnyCall() {
    const std::size_t calls = cleanRun();
    ASSERT_GT(calls, 5u);
    const Fault crash{"crash", FaultMode::CrashFrom, Error{ErrorKind::Other, ioErrorCode}};
    std::string leftBehind;
    int crashesLeavingFiles = 0;
    for (std::size_t call = 1; call <= calls; ++call) {
        RunEnd end;
        const std::string faulted = runWith(crash, call, end);
        const std::string when = "crash at call " + std::to_string(call) + " (" + faulted + ")";
        check(end, when, allowanceFor(GetParam(), faulted, true));
        // The machine is up again: the next run there succeeds.
        const RunEnd next = run();
        EXPECT_TRUE(next.succeeded) << when << ", then a clean run: " << next.text;
        check(next, when + ", then a clean run", {});
        const std::set<std::string> left = leftovers();
        if (!left.empty()) {
            leftBehind += "\n  " + when + ", then a clean run: left " + listed(left);
            ++crashesLeavingFiles;
        }
    }
    std::printf("%s: %zu crashed runs, each followed by a clean one\n", GetParam().name, calls);
    // On Windows the temporary file is marked to go when closed until the
    // commit, so a crash leaves none there either.
    EXPECT_EQ(crashesLeavingFiles, 0) << "a crashed run's files stayed:" << leftBehind;
}

TEST_P(FaultRuns, FailingAnyCallKeepsThePromises) { failingAnyCall(); }

TEST_P(FaultRuns, CrashAtAnyCallKeepsThePromisesAndTheNextRunClearsUp) { crashAtAnyCall(); }

// Memory running out at any allocation of a run, that one alone or every one
// from it on, a thread's among them: the result is the old one (none where
// there was none), the new one whole, or the header and whole records, and
// the text says which; nothing is left beside it, and nothing crashes.
TEST_P(FaultRuns, RunningOutOfMemoryAtAnyAllocationKeepsThePromises) {
#ifdef _WIN32
    // Under Wine, a result put in place over an old one while a failure is
    // on its way leaves the old one behind under a temporary name of the
    // system's own (rf….tmp), still held open; not seen on Linux.
    if (GetParam().oldResult) GTEST_SKIP() << "Wine keeps the replaced old result under a name of its own";
#endif
    arrange();
    faultPlan().reset();
    const RunEnd clean = run();
    const std::size_t allocations = removal_tests::allocations::counted();
    ASSERT_TRUE(clean.succeeded) << clean.text;
    ASSERT_GT(allocations, 5u);
    int outOfMemory = 0;
    for (const bool andAfter : {false, true}) {
        for (std::size_t allocation = 1; allocation <= allocations; ++allocation) {
            arrange();
            faultPlan().reset();
            memoryFault = MemoryFault{allocation, andAfter};
            const RunEnd end = run();
            memoryFault.reset();
            if (end.outOfMemory) ++outOfMemory;
            const std::string when = std::string(andAfter ? "every allocation from " : "allocation ") +
                                     std::to_string(allocation) + " failing";
            Allowance allowance;
            allowance.linesSoFar = true;
            check(end, when, allowance);
            const std::set<std::string> left = leftovers();
            EXPECT_TRUE(left.empty()) << when << " (" << end.text << "): left " << listed(left);
        }
    }
    std::printf("%s: %zu allocations, %d runs out of memory\n", GetParam().name, allocations, outOfMemory);
    EXPECT_GT(outOfMemory, 0);
}

const StartingState startingStates[] = {
    {"NoOldResult", false, false, false},
    {"OldResult", true, false, false},
#ifndef _WIN32
    {"OldResultWithSecondName", true, true, false},
#endif
    {"HeaderOnlySource", true, false, true},
};

INSTANTIATE_TEST_SUITE_P(States, FaultRuns, ::testing::ValuesIn(startingStates),
                         [](const ::testing::TestParamInfo<StartingState>& info) { return info.param.name; });

// The large source: its calls alone, not every allocation of its threads.
class LargeSourceFaultRuns : public FaultRuns {};

TEST_P(LargeSourceFaultRuns, FailingAnyCallKeepsThePromises) { failingAnyCall(); }

TEST_P(LargeSourceFaultRuns, CrashAtAnyCallKeepsThePromisesAndTheNextRunClearsUp) { crashAtAnyCall(); }

const StartingState largeStates[] = {
    {"LargeOldResultInHalves", true, false, false, true, true},
    {"LargeOldResult", true, false, false, true, false},
#ifndef _WIN32
    {"LargeOldResultWithSecondName", true, true, false, true, false},
#endif
};

INSTANTIATE_TEST_SUITE_P(States, LargeSourceFaultRuns, ::testing::ValuesIn(largeStates),
                         [](const ::testing::TestParamInfo<StartingState>& info) { return info.param.name; });

}  // namespace
