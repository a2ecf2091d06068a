// Faults provoked for real on temporary files, through the removal command:
// each row says what the user sees and what the result then holds. In every
// row the source must come out byte for byte as it went in.
#include "removal/removal_command.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <optional>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "removal/filter_run.h"
#include "removal/run_failure.h"
#include "support/command_outcome.h"
#include "support/fake_view.h"
#include "support/memory_streams.h"
#include "support/temp_folder.h"

namespace {

using removal::Answer;
using removal::FailureKind;
using removal::RunFailure;
using testing_support::FakeView;
using testing_support::readFile;
using testing_support::sampleResult;
using testing_support::sampleSource;
using testing_support::runCatchingFailure;
using testing_support::TempFolder;
using testing_support::writeFile;

// Prefix of the overwrite question as the view records it; the test counts a row as "asked" only
// when the first message starts with this text.
const std::string question = "ask: Можно ли затереть существующий итоговый файл ";

// Header plus 10001 records with keys k1 to k10001, all distinct; the TenThousandAndFirstKey row
// expects the result to stop before the last "WP," line, so the run keeps the first 10000 records
// and fails on the next key.
std::string tenThousandAndOneKeys() {
    std::string lines = "H\r\n";
    for (int number = 1; number <= 10001; ++number) lines += "WP,x,k" + std::to_string(number) + ",c,d,\r\n";
    return lines;
}

// What the result path holds afterwards.
enum class ResultState { Untouched, Absent, Empty, Exact };

// One row of the matrix; rows name only the fields they change, so a row with no other fields
// expects success, no question and the sample result written exactly.
struct Fault {
    const char* name;
    std::string sourceBytes = sampleSource;
    // Prepares the folder and the view: the source is written as "ddd.txt" and
    // the view's fields point at "ddd.txt" and "ddd_new.txt" in the folder.
    std::function<void(const TempFolder&, FakeView&)> arrange = [](const TempFolder&, FakeView&) {};
    // Empty means the run must succeed; then a summary message is required and no failure
    // description is checked.
    std::optional<FailureKind> failure;
    bool asked = false;
    ResultState result = ResultState::Exact;
    std::string expectedResult = sampleResult;
    const char* inDescription = nullptr;
};

// Joins a name onto the folder as a string, the form the view's text fields take.
std::string at(const TempFolder& folder, const char* name) { return (folder / name).string(); }

// A socket file at the path, as a program listening there leaves it.
void bindSocket(const std::filesystem::path& path) {
    // The socket is bound and closed at once; its file stays on disk, so the result path holds a
    // socket with no one listening.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The path plus its terminating zero must fit; copying at most size-1 bytes into the zeroed
    // address keeps the last byte zero.
    ASSERT_LT(path.native().size(), sizeof address.sun_path);
    path.native().copy(address.sun_path, sizeof address.sun_path - 1);
    ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ::close(fd);
}

// Holds an exclusive lock on a file, as a second run writing it would.
class LockedFile {
public:
    // The lock is non-blocking, so a file already locked fails the EXPECT at once rather than
    // hanging the test; the constructor still completes either way.
    explicit LockedFile(const std::filesystem::path& path) : fd_(::open(path.c_str(), O_RDWR | O_CLOEXEC)) {
        EXPECT_GE(fd_, 0);
        EXPECT_EQ(::flock(fd_, LOCK_EX | LOCK_NB), 0);
    }
    ~LockedFile() { ::close(fd_); }
    LockedFile(const LockedFile&) = delete;
    LockedFile& operator=(const LockedFile&) = delete;

private:
    int fd_;
};
// Kept outside the row because arrange returns nothing; it must hold the lock through the whole
// run and is dropped only after runCatchingFailure returns.
std::unique_ptr<LockedFile> lockedResult;

const Fault faults[] = {
    {.name = "MissingSource",
     .arrange = [](const TempFolder& f, FakeView& v) { v.texts[0] = at(f, "missing.txt"); },
     .failure = FailureKind::SourceNotFound,
     .result = ResultState::Absent},
    {.name = "SourceInMissingFolder",
     .arrange = [](const TempFolder& f, FakeView& v) { v.texts[0] = at(f, "nofolder/ddd.txt"); },
     .failure = FailureKind::SourceNotFound,
     .result = ResultState::Absent},
    {.name = "SourceIsADirectory",
     .arrange =
         [](const TempFolder& f, FakeView& v) {
             std::filesystem::create_directory(f / "dir");
             v.texts[0] = at(f, "dir");
         },
     .failure = FailureKind::SourceUnreadable,
     .result = ResultState::Absent},
    {.name = "SourceIsAFifoWithoutWriter",
     .arrange =
         [](const TempFolder& f, FakeView& v) {
             ASSERT_EQ(::mkfifo(at(f, "fifo").c_str(), 0600), 0);
             v.texts[0] = at(f, "fifo");
         },
     .failure = FailureKind::SourceUnreadable,
     .result = ResultState::Absent},
    {.name = "SourceIsADevice",
     .arrange = [](const TempFolder&, FakeView& v) { v.texts[0] = "/dev/zero"; },
     .failure = FailureKind::SourceUnreadable,
     .result = ResultState::Absent},
    {.name = "SourceRemovedAfterTheQuestionIsStillReadWhole",
     .arrange =
         [](const TempFolder& f, FakeView& v) {
             // An old result makes the run ask; the answer Yes lets it go on after onQuestion has
             // swapped the source.
             writeFile(f / "ddd_new.txt", "old");
             v.answers = {Answer::Yes};
             const auto source = f / "ddd.txt";
             // At the question the source is removed and rewritten with the same bytes, so the
             // run's open handle points at the removed file while the path names a new one; the
             // row still expects the full sample result and an unchanged source.
             v.onQuestion = [source] {
                 const std::string keep = readFile(source);
                 std::filesystem::remove(source);
                 writeFile(source, keep);  // a new file under the old name; the open one goes on
             };
         },
     .failure = std::nullopt,
     .asked = true},
    {.name = "ResultIsTheSourceByPath",
     .arrange =
         [](const TempFolder&, FakeView& v) {
             v.texts[1] = v.texts[0];
             v.answers = {Answer::Yes};
         },
     .failure = FailureKind::ResultAlreadyOpen,
     .asked = true,
     .result = ResultState::Untouched},
    {.name = "ResultIsTheSourceByAnotherSpelling",
     .arrange =
         [](const TempFolder& f, FakeView& v) {
             std::filesystem::create_directory(f / "sub");
             // Resolves to ddd.txt only because "sub" exists; the run must see through the
             // spelling and refuse to write over its own source.
             v.texts[1] = at(f, "sub/../././ddd.txt");
             v.overwrite = removal::OverwriteRule::WithoutAsking;
         },
     .failure = FailureKind::ResultAlreadyOpen,
     .result = ResultState::Untouched},
    {.name = "ResultIsASymlinkToTheSource",
     .arrange =
         [](const TempFolder& f, FakeView& v) {
             std::filesystem::create_symlink(f / "ddd.txt", f / "link.txt");
             v.texts[1] = at(f, "link.txt");
             v.answers = {Answer::Yes};
         },
     .failure = FailureKind::ResultAlreadyOpen,
     .asked = true,
     .result = ResultState::Untouched},
    {.name = "ResultIsAHardLinkToTheSource",
     .arrange =
         [](const TempFolder& f, FakeView& v) {
             std::filesystem::create_hard_link(f / "ddd.txt", f / "hard.txt");
             v.texts[1] = at(f, "hard.txt");
             v.overwrite = removal::OverwriteRule::WithoutAsking;
         },
     .failure = FailureKind::ResultAlreadyOpen,
     .result = ResultState::Untouched},
    {.name = "ResultIsAReadOnlySource",
     .arrange =
         [](const TempFolder& f, FakeView& v) {
             // Only the owner may read the source; the permissions are given back after the run,
             // before the source is compared.
             std::filesystem::permissions(f / "ddd.txt", std::filesystem::perms::owner_read);
             v.texts[1] = v.texts[0];
             v.overwrite = removal::OverwriteRule::WithoutAsking;
         },
     .failure = FailureKind::ResultAlreadyOpen,
     .result = ResultState::Untouched},
    {.name = "ResultInMissingFolder",
     .arrange = [](const TempFolder& f, FakeView& v) { v.texts[1] = at(f, "nofolder/ddd_new.txt"); },
     .failure = FailureKind::ResultNotCreatable,
     .result = ResultState::Absent},
    {.name = "ResultIsADirectory",
     .arrange =
         [](const TempFolder& f, FakeView&) {
             // A folder that holds an entry; Untouched skips the byte check here because the path
             // is not a regular file.
             std::filesystem::create_directory(f / "ddd_new.txt");
             std::filesystem::create_directory(f / "ddd_new.txt/keep");
         },
     .failure = FailureKind::ResultNotCreatable,
     .result = ResultState::Untouched},
    {.name = "ResultIsAFifoWithoutReader",
     .arrange = [](const TempFolder& f, FakeView&) { ASSERT_EQ(::mkfifo(at(f, "ddd_new.txt").c_str(), 0600), 0); },
     .failure = FailureKind::ResultNotCreatable,
     .result = ResultState::Untouched},
    {.name = "ResultNameWithStarMatchingAFile",
     .arrange =
         [](const TempFolder& f, FakeView& v) {
             // The star matches ddd_old.txt, so the question is asked, yet no file named with the
             // star may be made: the path must stay absent.
             writeFile(f / "ddd_old.txt", "old");
             v.texts[1] = at(f, "ddd_*.txt");
             v.answers = {Answer::Yes};
         },
     .failure = FailureKind::ResultNotCreatable,
     .asked = true,
     .result = ResultState::Absent},
    {.name = "ResultNameWithQuestionMark",
     .arrange = [](const TempFolder& f, FakeView& v) { v.texts[1] = at(f, "ddd_new.tx?"); },
     .failure = FailureKind::ResultNotCreatable,
     .result = ResultState::Absent},
    // A device or a terminal is refused before anything is written: it is
    // not a regular file, so it doesn't "exist" and nobody was asked.
    {.name = "ResultIsACharacterDevice",
     .arrange = [](const TempFolder&, FakeView& v) { v.texts[1] = "/dev/full"; },
     .failure = FailureKind::ResultNotCreatable,
     .result = ResultState::Untouched},
    {.name = "ResultIsATerminalNobodyReads",
     .arrange = [](const TempFolder&, FakeView& v) { v.texts[1] = "/dev/ptmx"; },
     .failure = FailureKind::ResultNotCreatable,
     .result = ResultState::Untouched},
    {.name = "ResultIsALinkToADevice",
     .arrange =
         [](const TempFolder& f, FakeView& v) {
             // is_regular_file follows the link to a device, so resultBefore stays empty and
             // Untouched compares nothing.
             std::filesystem::create_symlink("/dev/null", f / "ddd_new.txt");
             v.overwrite = removal::OverwriteRule::WithoutAsking;
         },
     .failure = FailureKind::ResultNotCreatable,
     .result = ResultState::Untouched},
    {.name = "ResultIsASocket",
     .arrange = [](const TempFolder& f, FakeView&) { bindSocket(f / "ddd_new.txt"); },
     .failure = FailureKind::ResultNotCreatable,
     .result = ResultState::Untouched},
    {.name = "ResultNameEndsWithSlashInMissingFolder",
     .arrange = [](const TempFolder& f, FakeView& v) { v.texts[1] = at(f, "nofolder/ddd_new.txt/"); },
     .failure = FailureKind::ResultNotCreatable,
     .result = ResultState::Absent,
     .inDescription = "косой чертой"},
    {.name = "ResultNameEndsWithSlashAfterAFile",
     .arrange =
         [](const TempFolder& f, FakeView& v) {
             // A slash after an existing file's name; the old file must keep its bytes and the
             // description must mention the slash.
             writeFile(f / "ddd_new.txt", "old");
             v.texts[1] = at(f, "ddd_new.txt/");
         },
     .failure = FailureKind::ResultNotCreatable,
     .result = ResultState::Untouched,
     .inDescription = "косой чертой"},
    // Brackets and a star in a folder's name are that folder's name.
    {.name = "ResultInAFolderNamedWithWildcards",
     .arrange =
         [](const TempFolder& f, FakeView& v) {
             // A folder whose own name holds wildcard characters; the run must write into it
             // literally and succeed.
             std::filesystem::create_directory(f / "a*[1]?");
             v.texts[1] = at(f, "a*[1]?/ddd_new.txt");
         },
     .failure = std::nullopt},
    {.name = "ResultNameWithBrackets",
     .arrange =
         [](const TempFolder& f, FakeView& v) {
             writeFile(f / "a[1]x.txt", "old");
             v.texts[1] = at(f, "a[1]x.txt");
             v.answers = {Answer::Yes};
         },
     .failure = std::nullopt,
     .asked = true},
    // Another program (or a second window) writing the same result.
    {.name = "ResultLockedByAnotherProgram",
     .arrange =
         [](const TempFolder& f, FakeView& v) {
             writeFile(f / "ddd_new.txt", "old");
             v.overwrite = removal::OverwriteRule::WithoutAsking;
             // The lock is taken after "old" is written so the result exists and already holds
             // those bytes when the run tries to open it.
             lockedResult = std::make_unique<LockedFile>(f / "ddd_new.txt");
         },
     .failure = FailureKind::ResultNotCreatable,
     .result = ResultState::Untouched,
     .inDescription = "файл занят другой программой"},
    {.name = "EmptySource", .sourceBytes = "", .failure = FailureKind::SourceEmpty, .result = ResultState::Empty},
    {.name = "TenThousandAndFirstKey",
     .sourceBytes = tenThousandAndOneKeys(),
     .failure = FailureKind::KeyTableFull,
     .result = ResultState::Exact,
     .expectedResult = tenThousandAndOneKeys().substr(0, tenThousandAndOneKeys().rfind("WP,"))},
    {.name = "RecordFailureAfterKeptRecords",
     .sourceBytes = "H\r\nWP,1,a,b,c,\r\nWP,2,a,b,d,\r\nWP,bad\r\nWP,3,x,y,z,",
     .failure = FailureKind::RecordTooFewFields,
     .result = ResultState::Exact,
     .expectedResult = "H\r\nWP,1,a,b,c,\r\nWP,2,a,b,d,\r\n"},
};

class FaultMatrix : public ::testing::TestWithParam<Fault> {};

TEST_P(FaultMatrix, FailsCleanlyAndKeepsTheSource) {
    const Fault& fault = GetParam();
    TempFolder folder;
    writeFile(folder / "ddd.txt", fault.sourceBytes);
    FakeView view;
    view.texts[0] = at(folder, "ddd.txt");
    view.texts[1] = at(folder, "ddd_new.txt");
    fault.arrange(folder, view);
    // Only a regular file's bytes are remembered; for folders, fifos, sockets and devices the
    // Untouched check below is skipped.
    const std::string resultBefore =
        std::filesystem::is_regular_file(view.texts[1]) ? readFile(view.texts[1]) : std::string();

    const auto [failure, description] = runCatchingFailure(view);
    if (failure) {
        // Every failure description must quote some path between « and ».
        EXPECT_NE(description.find("«"), std::string::npos) << "no path in: " << description;
        if (fault.inDescription != nullptr) {
            EXPECT_NE(description.find(fault.inDescription), std::string::npos) << description;
        }
    }
    // Releases the lock of the locked-result row before anything else can fail the test; for every
    // other row the pointer is empty and this does nothing.
    lockedResult.reset();

    EXPECT_EQ(failure, fault.failure);
    // rfind(question, 0) == 0 is a starts-with test, and only the first message counts.
    EXPECT_EQ(!view.messages.empty() && view.messages.front().rfind(question, 0) == 0, fault.asked);
    if (!fault.failure) {
        ASSERT_FALSE(view.messages.empty());
        // The success summary must be the last message; for the sample source it reports four
        // lines.
        EXPECT_EQ(view.messages.back(), "info: Сформировано 4 строк.");
    } else {
        // On failure no message of any kind may carry the summary's word.
        for (const std::string& message : view.messages) EXPECT_EQ(message.find("Сформировано"), std::string::npos);
    }

    // Gives back owner write in case a row removed it; ddd.txt always exists here since every row
    // writes it before arranging and no row leaves it removed.
    std::filesystem::permissions(folder / "ddd.txt", std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    EXPECT_EQ(readFile(folder / "ddd.txt"), fault.sourceBytes) << "the source changed";

    const std::filesystem::path resultPath = view.texts[1];
    switch (fault.result) {
    case ResultState::Untouched:
        if (std::filesystem::is_regular_file(resultPath)) {
            EXPECT_EQ(readFile(resultPath), resultBefore);
        }
        break;
    case ResultState::Absent:
        EXPECT_FALSE(std::filesystem::exists(resultPath));
        break;
    case ResultState::Empty:
        EXPECT_EQ(readFile(resultPath), "");
        break;
    case ResultState::Exact:
        EXPECT_EQ(readFile(resultPath), fault.expectedResult);
        break;
    }
    // A pattern never becomes a file's name.
    for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
        if (entry.is_regular_file()) {
            EXPECT_EQ(entry.path().filename().string().find_first_of("*?"), std::string::npos);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Faults, FaultMatrix, ::testing::ValuesIn(faults),
                         [](const auto& info) { return std::string(info.param.name); });

// The result's room runs out in the middle of the run: by a file-size limit,
// or on a small tmpfs that fills up for real. The failure is reported, not a
// summary. With a bad record at the end the write fails only while the lines
// before it are being saved; the report then names both. The result holds
// whole lines only, a prefix of the right output, as many as fitted.
struct FullCase {
    const char* name;
    // With false, the process's own file-size limit provides the room instead of a mount.
    bool smallTmpfs;  // else a file-size limit of 10000 bytes
    bool badRecordAtTheEnd;
    // How far short of the room the result may end. Under a bare limit the
    // lines are cut back only to the last whole one, less than a line short.
    std::size_t shortAtMost;
};

class FullResult : public ::testing::TestWithParam<FullCase> {};

TEST_P(FullResult, KeepsTheWholeLinesThatFitted) {
    const FullCase& full = GetParam();
    TempFolder folder;
    // 6000 records of 14 to 17 bytes each: the 5000 four-digit keys alone take 85000 bytes, well
    // past both rooms of 10000 and 65536 bytes.
    std::string source = "H\r\n";
    for (int number = 0; number < 6000; ++number) source += "WP,x,k" + std::to_string(number) + ",c,d,\r\n";
    const std::string expected = source;
    // The bad record comes after all the good lines, so expected leaves it out; it is reached only
    // if the write of the lines before it fails late.
    if (full.badRecordAtTheEnd) source += "WP,bad\r\nWP,late,a,b,c,\r\n";
    writeFile(folder / "ddd.txt", source);
    std::filesystem::path resultPath = folder / "ddd_new.txt";
    std::size_t room = 10000;
    if (full.smallTmpfs) {
        // Mounting needs root; without it the tmpfs rows are skipped rather than failed.
        if (::geteuid() != 0) GTEST_SKIP() << "mounting a tmpfs needs root";
        std::filesystem::create_directory(folder / "small");
        room = 64 * 1024;
        if (std::system(("mount -t tmpfs -o size=64k tmpfs " + at(folder, "small") + " 2>/dev/null").c_str()) != 0)
            GTEST_SKIP() << "no tmpfs mount possible here";
        resultPath = folder / "small" / "ddd_new.txt";
    }
    FakeView view;
    view.texts[0] = at(folder, "ddd.txt");
    view.texts[1] = resultPath.string();

    // With SIGXFSZ ignored, a write past the limit fails with an error instead of killing the test
    // process; the handler is put back after the run.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit previous{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &previous), 0);
    if (!full.smallTmpfs) {
        rlimit limited = previous;
        // Only the soft limit is lowered; the hard limit stays, so the old soft limit can be
        // restored afterwards.
        limited.rlim_cur = room;
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
    }
    const auto [failure, description] = runCatchingFailure(view);
    ::setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, previousHandler);
    // Read before the unmount, since the tmpfs's files go with it.
    const std::string result = readFile(resultPath);
    if (full.smallTmpfs) {
        EXPECT_EQ(std::system(("umount " + at(folder, "small")).c_str()), 0);
    }

    EXPECT_EQ(failure, FailureKind::WriteFailed) << description;
    // The bad record is named in the description exactly when the row adds one.
    EXPECT_EQ(description.find("В записи WP мало полей") != std::string::npos, full.badRecordAtTheEnd) << description;
    // A failed write must leave the view with no messages at all, summary included.
    EXPECT_TRUE(view.messages.empty());
    EXPECT_EQ(readFile(folder / "ddd.txt"), source);
    ASSERT_GE(result.size(), 2u);
    EXPECT_LE(result.size(), room);
    // For FileSizeLimitInTheMiddle, 10000 - 20 means more than 9980 bytes must be kept: every line
    // is at most 17 bytes, so cutting back to the last whole line loses fewer than 20.
    EXPECT_GT(result.size(), room - full.shortAtMost) << "fewer lines kept than fitted";
    // The result must end on a whole line, and below it must be exactly the start of the good
    // output.
    EXPECT_EQ(result.substr(result.size() - 2), "\r\n");
    EXPECT_EQ(result, expected.substr(0, result.size()));
}

INSTANTIATE_TEST_SUITE_P(Write, FullResult,
                         ::testing::Values(FullCase{"FileSizeLimitInTheMiddle", false, false, 20},
                                           FullCase{"FileSizeLimitThenABadRecord", false, true, 10000 / 2},
                                           FullCase{"SmallFullTmpfs", true, false, 64 * 1024 / 2},
                                           FullCase{"SmallFullTmpfsThenABadRecord", true, true, 64 * 1024 / 2}),
                         [](const auto& info) { return std::string(info.param.name); });

// A read error in the middle of the source ends the run as SourceUnreadable
// and leaves the lines written before it in the result.
class FailingSource : public removal::BlockSource {
public:
    // The first call hands out a header, one whole record and the torn start of a second; any
    // later call throws a read error.
    std::size_t readBlock(char* buffer, std::size_t capacity) override {
        if (handedOut_) throw removal::sourceUnreadable("ddd.txt", removal::FailureReason::SystemError, EIO);
        handedOut_ = true;
        const std::string bytes = "H\r\nWP,1,a,b,c,\r\nWP,2,a";
        const std::size_t size = std::min(capacity, bytes.size());
        bytes.copy(buffer, size);
        return size;
    }

private:
    bool handedOut_ = false;
};

TEST(FaultMatrixRead, ReadErrorInTheMiddle) {
    FailingSource source;
    testing_support::MemorySink sink;
    removal::KeyTable keys;
    try {
        removal::UnwatchedProgress unwatched;
        // The return value is discarded; reaching the next line means no failure was thrown.
        static_cast<void>(removal::filterSource(source, sink, keys, unwatched, 0));
        FAIL() << "no failure raised";
    } catch (const RunFailure& failure) {
        EXPECT_EQ(failure.kind(), FailureKind::SourceUnreadable);
    }
    // Only the lines whole before the error reach the sink; the torn "WP,2,a" is never written.
    EXPECT_EQ(sink.bytes(), "H\r\nWP,1,a,b,c,\r\n");
}

}  // namespace
