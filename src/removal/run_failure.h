#pragma once

// A failure that ends a run, as a plain value: what went wrong, the fields
// its description needs, and what the result holds now. No text is made
// here; the window's texts (src/texts) describe a failure from its fields.

#include <cstdint>
#include <exception>
#include <filesystem>
#include <string>

namespace removal {

// Every way a run can end early. The window turns any of them into the general
// failure report; tests tell them apart by kind.
enum class FailureKind {
    SourceNotFound,
    SourceUnreadable,
    ResultAlreadyOpen,
    ResultNotCreatable,
    SourceEmpty,
    RecordTooFewFields,
    PositionOverflow,
    KeyTableFull,
    WriteFailed,
    OutOfMemory
};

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
    MissingFolder,           // the folder the file should be in doesn't exist
    WildcardInName,          // * or ? in a result's name
    NameEndsWithSeparator,   // "folder/": the name of a folder
    NameEndsWithSpaceOrDot,  // a name the system would make without its last spaces and dots
    NameOfSpacesOnly,        // a name the system gives no file
    TakenByAnotherProgram,   // locked by another run or program
    SourceBeingWritten,      // a source held by a program that writes it
    PseudoFileSystem,        // a result on /proc, /sys and the like
    ExactCopy,               // on a file system that can't tell, the result holds the source's very bytes
    MightBeTheSource,        // on such a file system, its bytes couldn't settle it
    TemporaryNotCreatable,   // no temporary file in otherPath(), the temporary folder
    TemporaryNotWritable,    // the temporary file in otherPath() can't be written
    SourceChanged,           // the source changed during the run; otherPath() is the result
    FolderGone,              // the result's folder went away during the run
    ReplacedMeanwhile,       // another program removed or replaced the result during the run
    NotVerified,             // the system's error, looking for the result just put in place
    ForeignLink,             // otherPath() is a symbolic link of owner()'s in a shared folder: not followed
    ForeignFile,             // otherPath() is a file of owner()'s in a shared folder: not written
};

// What the result holds once a run has ended early.
enum class ResultState {
    AsBefore,             // the old result byte for byte, or none where there was none
    NoneMade,             // there was none, and none was made
    WholeLines,           // the header and the records decided before the end, whole lines
    NewLinesThenOldTail,  // in place: the new lines whole, then the end of the old result's bytes
    Complete,             // the whole new result
};

// What a failure is about, where that applies.
struct FailureDetails {
    std::filesystem::path path;    // the file as typed; empty for none (yet)
    std::uint64_t lineNumber = 0;  // the source line, from 1; 0 for none
    FailureReason reason = FailureReason::None;
    int systemError = 0;           // the system's error number, where the reason has one
    std::filesystem::path otherPath;  // the other file or folder the reason names; empty for none
    std::string owner;                // the user the reason names; empty for none
};

// Thrown where the failure arises and caught once, by the window's handler
// of the button. A record's failure is raised without a file; the run that
// reads the source names it (withPath) and says what the result holds then
// (withResultState).
class RunFailure : public std::exception {
public:
    RunFailure(FailureKind kind, const FailureDetails& details, ResultState result = ResultState::AsBefore)
        : kind_(kind), details_(details), result_(result) {}

    // Not for the user's eyes: the texts describe a failure from its fields.
    const char* what() const noexcept override { return "removal::RunFailure"; }

    FailureKind kind() const noexcept { return kind_; }
    const std::filesystem::path& path() const noexcept { return details_.path; }
    std::uint64_t lineNumber() const noexcept { return details_.lineNumber; }
    FailureReason reason() const noexcept { return details_.reason; }
    int systemError() const noexcept { return details_.systemError; }
    const std::filesystem::path& otherPath() const noexcept { return details_.otherPath; }
    const std::string& owner() const noexcept { return details_.owner; }
    ResultState resultState() const noexcept { return result_; }
    // The failure this write failure came after, while the lines before it
    // were being saved; null for none.
    const std::exception_ptr& earlier() const noexcept { return earlier_; }

    void withPath(const std::filesystem::path& path) { details_.path = path; }
    void withResultState(ResultState result) noexcept { result_ = result; }
    void withEarlier(const std::exception_ptr& earlier) noexcept { earlier_ = earlier; }

    // The same failure: every field alike (what it came after aside).
    friend bool operator==(const RunFailure& one, const RunFailure& other) noexcept {
        return one.kind_ == other.kind_ && one.result_ == other.result_ && one.details_.path == other.details_.path &&
               one.details_.lineNumber == other.details_.lineNumber && one.details_.reason == other.details_.reason &&
               one.details_.systemError == other.details_.systemError &&
               one.details_.otherPath == other.details_.otherPath && one.details_.owner == other.details_.owner;
    }

private:
    FailureKind kind_;
    FailureDetails details_;
    ResultState result_;
    std::exception_ptr earlier_;
};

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
// The source's size or time of change differs from when it was opened; the
// result is as before, or, where the old result had been emptied to make
// room on a full disk, holds the lines written before.
RunFailure sourceChanged(const std::filesystem::path& source, const std::filesystem::path& result,
                         ResultState left = ResultState::AsBefore);
// The result's folder went away during the run (removed or renamed).
RunFailure resultFolderGone(const std::filesystem::path& result);
// The result's name no longer names the file this run wrote: another program
// removed or replaced it meanwhile.
RunFailure resultReplacedMeanwhile(const std::filesystem::path& result);
// The new lines took the result's name, but the system failed to show the
// file there when it was looked for.
RunFailure resultNotVerified(const std::filesystem::path& result, int systemError);
// The filter's failures: the source and what the result holds are added by
// the run (a record's failure alone is told without file and line).
RunFailure sourceEmpty();
RunFailure recordTooFewFields(std::uint64_t lineNumber);
RunFailure positionOverflow(std::uint64_t lineNumber);
RunFailure keyTableFull(std::uint64_t lineNumber);
// Writing the result failed; what it holds is `left`.
RunFailure writeFailed(const std::filesystem::path& result, int systemError,
                       ResultState left = ResultState::WholeLines);
// The same where nothing took the result's place: the old result is as it
// was (`oldExisted`), or there is none.
RunFailure writeFailedBeforeThePlace(const std::filesystem::path& result, int systemError, bool oldExisted);
// The new lines were written in place over the old result, but what was
// left of its old lines after them could not be cut.
RunFailure oldTailNotCut(const std::filesystem::path& result, int systemError);
// Memory ran out; the result holds what `left` says.
RunFailure outOfMemory(const std::filesystem::path& result, ResultState left);
// A write that failed while the lines before another failure were being put
// in the result: a WriteFailed that names that first failure too. The same
// failure met again (a full disk, say) is told once.
RunFailure writeFailedAfter(const RunFailure& writeFailure, const std::exception_ptr& firstFailure);

}  // namespace removal
