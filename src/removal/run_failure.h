#pragma once

#include <cstdint>
#include <exception>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace removal {

// Every way a run can end early. The window turns any of them into the general
// failure report; tests tell them apart by kind.
enum class FailureKind { SourceNotFound, SourceUnreadable, ResultAlreadyOpen, ResultNotCreatable,
                         SourceEmpty, RecordTooFewFields, PositionOverflow, KeyTableFull, WriteFailed };

// Why a file failed where the kind alone doesn't say it.
enum class FailureReason {
    None,
    SystemError,      // the system's error, systemError()
    IsFolder,         // a folder where a file was named
    NotARegularFile,  // a source that is a pipe or a device
    IsPipe,
    IsPipeWithoutReader,
    IsSocket,
    IsDevice,  // a character device or a terminal
    IsDiskDevice,
    IsOtherKind,
    MissingFolder,               // the folder the file should be in doesn't exist
    WildcardInName,              // * or ? in a result's name
    NameEndsWithSeparator,       // "folder/": the name of a folder
    NameEndsWithSpaceOrDot,      // a name the system would make without its last spaces and dots
    NameOfSpacesOnly,            // a name the system gives no file
    TakenByAnotherProgram,       // locked by another run or program
    SourceBeingWritten,          // a source held by a program that writes it
    PseudoFileSystem,            // a result on /proc, /sys and the like
    ExactCopy,                   // on a file system that can't tell, the result holds the source's very bytes
    MightBeTheSource,            // on such a file system, its bytes couldn't settle it
    TemporaryNotCreatable,       // no temporary file in otherPath(), the temporary folder
    TemporaryNotWritable,        // the temporary file in otherPath() can't be written
    SourceChanged,               // the source changed during the run; otherPath() is the result, untouched
    SourceChangedResultEmptied,  // the same, but the old result otherPath() had been emptied for room
    FolderGone,                  // the result's folder went away during the run
    ReplacedMeanwhile,           // another program removed or replaced the result during the run
    NotVerified,                 // the system's error, looking for the result just put in place
    ForeignLink,                 // otherPath() is a symbolic link of owner()'s in a shared folder: not followed
    ForeignFile,                 // otherPath() is a file of owner()'s in a shared folder: not written
    OldResultKept,               // the system's error, before anything took the old result's place
    NoResultMade,                // the system's error, before a new result took the name
    OldTailKept,                 // the system's error, cutting the old lines after the new ones written in place
};

// What a failure is about, where that applies.
struct FailureDetails {
    std::filesystem::path path;    // the file as typed; empty for none
    std::uint64_t lineNumber = 0;  // the source line, from 1; 0 for none
    FailureReason reason = FailureReason::None;
    int systemError = 0;           // the system's error number, where the reason has one
    std::filesystem::path otherPath;  // the other file or folder the reason names; empty for none
    std::string owner;                // the user the reason names; empty for none
};

// A failure that ends a run: its kind, what it is about, and what() — the
// description for the user, Russian, UTF-8, built from those when the
// failure is made (the folder of a relative path is the current one then).
class RunFailure : public std::runtime_error {
public:
    RunFailure(FailureKind kind, const FailureDetails& details);
    // A write failure that came while the lines before `earlier` were being
    // saved: it names that failure too.
    RunFailure(const RunFailure& writeFailure, const std::exception_ptr& earlier);

    FailureKind kind() const noexcept { return kind_; }
    const std::filesystem::path& path() const noexcept { return details_.path; }
    // The folder a relative path was taken in; empty for an absolute one.
    const std::filesystem::path& folder() const noexcept { return folder_; }
    std::uint64_t lineNumber() const noexcept { return details_.lineNumber; }
    FailureReason reason() const noexcept { return details_.reason; }
    int systemError() const noexcept { return details_.systemError; }
    const std::filesystem::path& otherPath() const noexcept { return details_.otherPath; }
    const std::string& owner() const noexcept { return details_.owner; }

private:
    RunFailure(FailureKind kind, const FailureDetails& details, const std::filesystem::path& folder);

    FailureKind kind_;
    FailureDetails details_;
    std::filesystem::path folder_;
};

// The kind in words, as the failure report names it ("Исходный файл не найден", ...).
const char* failureKindTitle(FailureKind kind) noexcept;

// The system's own text for an error number, in the user's language, always
// as UTF-8.
std::string systemErrorText(int errorNumber);

// Builders, so that a failure reads as what it is wherever it is raised.
RunFailure sourceNotFound(const std::filesystem::path& source);
RunFailure sourceUnreadable(const std::filesystem::path& source, FailureReason reason, int systemError = 0);
RunFailure resultAlreadyOpen(const std::filesystem::path& result, FailureReason reason = FailureReason::None);
RunFailure resultNotCreatable(const std::filesystem::path& result, FailureReason reason, int systemError = 0);
// The result's name leads through `link`, a symbolic link of `owner`'s in a
// shared folder that the run won't follow.
RunFailure resultThroughForeignLink(const std::filesystem::path& result, const std::filesystem::path& link,
                                    const std::string& owner);
// The result's name holds `file`, a file of `owner`'s in a shared folder
// that the run won't write or replace.
RunFailure resultForeignFile(const std::filesystem::path& result, const std::filesystem::path& file,
                             const std::string& owner);
// The lines' temporary file can't be made, or written, in `folder`: the
// result has not been touched.
RunFailure temporaryNotCreatable(const std::filesystem::path& result, const std::filesystem::path& folder,
                                 int systemError);
RunFailure temporaryNotWritable(const std::filesystem::path& result, const std::filesystem::path& folder,
                                int systemError);
// The source's size or time of change differs from when it was opened.
RunFailure sourceChanged(const std::filesystem::path& source, const std::filesystem::path& result);
// The same where the old result had been emptied to make room on a full
// disk: it holds the lines written before, not its old ones.
RunFailure sourceChangedResultEmptied(const std::filesystem::path& source, const std::filesystem::path& result);
// The result's folder went away during the run (removed or renamed).
RunFailure resultFolderGone(const std::filesystem::path& result);
// The result's name no longer names the file this run wrote: another program
// removed or replaced it meanwhile.
RunFailure resultReplacedMeanwhile(const std::filesystem::path& result);
// The new lines took the result's name, but the system failed to show the
// file there when it was looked for.
RunFailure resultNotVerified(const std::filesystem::path& result, int systemError);
RunFailure sourceEmpty(const std::filesystem::path& source);
// With no source (an empty path), a record's or the table's failure is told
// without file and line.
RunFailure recordTooFewFields(const std::filesystem::path& source, std::uint64_t lineNumber);
RunFailure positionOverflow(const std::filesystem::path& source, std::uint64_t lineNumber);
RunFailure keyTableFull(const std::filesystem::path& source, std::uint64_t lineNumber);
RunFailure writeFailed(const std::filesystem::path& result, int systemError);
// The same where nothing took the result's place: the old result is as it
// was (`oldExisted`), or there is none.
RunFailure writeFailedBeforeThePlace(const std::filesystem::path& result, int systemError, bool oldExisted);
// The new lines were written in place over the old result, but what was
// left of its old lines after them could not be cut.
RunFailure oldTailNotCut(const std::filesystem::path& result, int systemError);
// A write that failed while the lines before another failure were being put
// in the result: a WriteFailed that names that first failure too.
RunFailure writeFailedAfter(const RunFailure& writeFailure, const std::exception_ptr& firstFailure);

}  // namespace removal
