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

// what(): the description for the user, Russian, UTF-8.
class RunFailure : public std::runtime_error {
public:
    RunFailure(FailureKind kind, const std::string& description);
    FailureKind kind() const noexcept;

private:
    FailureKind kind_;
};

// The kind in words, as the failure report names it ("Исходный файл не найден", ...).
const char* failureKindTitle(FailureKind kind) noexcept;

// The system's own text for an errno value, in the user's language when the
// system has it, always as UTF-8.
std::string systemErrorText(int errorNumber);

// Builders for the descriptions, so that every failure of a kind reads the same
// wherever it is raised. Line numbers count source lines from 1. A file is
// named as typed and, when the path is relative, with the folder it was taken
// in (the current folder when the description is made).
RunFailure sourceNotFound(const std::filesystem::path& source);
RunFailure sourceUnreadable(const std::filesystem::path& source, const std::string& reason);
RunFailure resultAlreadyOpen(const std::filesystem::path& result);
// Where the file system can't tell two files apart by device and inode: the
// result holds exactly the source's bytes.
RunFailure resultSameOrExactCopy(const std::filesystem::path& result);
// Where the file system can't tell two files apart and the result's bytes
// can't settle it either (they can't be read, or hold the source's start).
RunFailure resultMightBeTheSource(const std::filesystem::path& result);
RunFailure resultNotCreatable(const std::filesystem::path& result, const std::string& reason);
// The lines' temporary file can't be made, or written, in `folder`: the
// result has not been touched.
RunFailure temporaryNotCreatable(const std::filesystem::path& result, const std::filesystem::path& folder,
                                 const std::string& reason);
RunFailure temporaryNotWritable(const std::filesystem::path& result, const std::filesystem::path& folder,
                                const std::string& reason);
// The source's size or time of change differs from when it was opened.
RunFailure sourceChanged(const std::filesystem::path& source, const std::filesystem::path& result);
// The result's folder went away during the run (removed or renamed).
RunFailure resultFolderGone(const std::filesystem::path& result);
// The result's name no longer names the file this run wrote: another program
// removed or replaced it meanwhile.
RunFailure resultReplacedMeanwhile(const std::filesystem::path& result);
RunFailure sourceEmpty(const std::filesystem::path& source);
RunFailure recordTooFewFields(const std::filesystem::path& source, std::uint64_t lineNumber);
RunFailure positionOverflow(const std::filesystem::path& source, std::uint64_t lineNumber);
RunFailure keyTableFull(const std::filesystem::path& source, std::uint64_t lineNumber);
RunFailure writeFailed(const std::filesystem::path& result, const std::string& reason);
// A write that failed while the lines before another failure were being put
// in the result: a WriteFailed that names that first failure too.
RunFailure writeFailedAfter(const RunFailure& writeFailure, const std::exception_ptr& firstFailure);

}  // namespace removal
