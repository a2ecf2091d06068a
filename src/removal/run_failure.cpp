/*
 * Builds each RunFailure the header declares as a plain value. Every builder fills FailureDetails
 * in field order (path, line number, reason, system error, other path, owner) and picks the kind
 * and what the result holds. The only logic here is writeFailedAfter, which tells a second write
 * failure apart from the one it came after.
 */
#include "removal/run_failure.h"

namespace removal {

// No reason and no system error are kept, and the result state keeps its default, AsBefore.
RunFailure sourceNotFound(const std::filesystem::path& source) {
    return {FailureKind::SourceNotFound, {source, 0, FailureReason::None, 0, {}, {}}};
}

RunFailure sourceUnreadable(const std::filesystem::path& source, FailureReason reason, int systemError) {
    return {FailureKind::SourceUnreadable, {source, 0, reason, systemError, {}, {}}};
}

RunFailure resultAlreadyOpen(const std::filesystem::path& result, FailureReason reason) {
    return {FailureKind::ResultAlreadyOpen, {result, 0, reason, 0, {}, {}}};
}

RunFailure resultNotCreatable(const std::filesystem::path& result, FailureReason reason, int systemError) {
    return {FailureKind::ResultNotCreatable, {result, 0, reason, systemError, {}, {}}};
}

// The kind is ResultNotCreatable, and the reason ForeignLink marks it; the link goes in otherPath
// and its owner in owner.
RunFailure resultThroughForeignLink(const std::filesystem::path& result, const std::filesystem::path& link,
                                    const std::string& owner) {
    return {FailureKind::ResultNotCreatable, {result, 0, FailureReason::ForeignLink, 0, link, owner}};
}

RunFailure resultForeignFile(const std::filesystem::path& result, const std::filesystem::path& file,
                             const std::string& owner) {
    return {FailureKind::ResultNotCreatable, {result, 0, FailureReason::ForeignFile, 0, file, owner}};
}

// The kind is ResultNotCreatable, and otherPath names the folder the temporary file was wanted in.
RunFailure temporaryNotCreatable(const std::filesystem::path& result, const std::filesystem::path& folder,
                                 int systemError) {
    return {FailureKind::ResultNotCreatable,
            {result, 0, FailureReason::TemporaryNotCreatable, systemError, folder, {}}};
}

// A WriteFailed whose result state stays at the default AsBefore, since the result itself was
// never touched.
RunFailure temporaryNotWritable(const std::filesystem::path& result, const std::filesystem::path& folder,
                                int systemError) {
    return {FailureKind::WriteFailed, {result, 0, FailureReason::TemporaryNotWritable, systemError, folder, {}}};
}

// Path holds the source here, so the result goes in otherPath.
RunFailure sourceChanged(const std::filesystem::path& source, const std::filesystem::path& result, ResultState left) {
    return {FailureKind::SourceUnreadable, {source, 0, FailureReason::SourceChanged, 0, result, {}}, left};
}

RunFailure resultFolderGone(const std::filesystem::path& result) {
    return {FailureKind::WriteFailed, {result, 0, FailureReason::FolderGone, 0, {}, {}}};
}

// Marked Complete rather than AsBefore, because the run's result was whole and only its name no
// longer leads to it.
RunFailure resultReplacedMeanwhile(const std::filesystem::path& result) {
    return {FailureKind::WriteFailed, {result, 0, FailureReason::ReplacedMeanwhile, 0, {}, {}}, ResultState::Complete};
}

// This is also Complete, and systemError is the error that looking for the result gave.
RunFailure resultNotVerified(const std::filesystem::path& result, int systemError) {
    return {
        FailureKind::WriteFailed, {result, 0, FailureReason::NotVerified, systemError, {}, {}}, ResultState::Complete};
}

// Every field keeps its default, with no file and no line; the run adds the path later through
// withPath.
RunFailure sourceEmpty() { return {FailureKind::SourceEmpty, {}}; }

// The path is left empty for the run to fill in; line numbers count from 1.
RunFailure recordTooFewFields(std::uint64_t lineNumber) {
    return {FailureKind::RecordTooFewFields, {{}, lineNumber, FailureReason::None, 0, {}, {}}};
}

RunFailure positionOverflow(std::uint64_t lineNumber) {
    return {FailureKind::PositionOverflow, {{}, lineNumber, FailureReason::None, 0, {}, {}}};
}

RunFailure keyTableFull(std::uint64_t lineNumber) {
    return {FailureKind::KeyTableFull, {{}, lineNumber, FailureReason::None, 0, {}, {}}};
}

// The default `left` is WholeLines, and the two builders below only choose another state.
RunFailure writeFailed(const std::filesystem::path& result, int systemError, ResultState left) {
    return {FailureKind::WriteFailed, {result, 0, FailureReason::SystemError, systemError, {}, {}}, left};
}

// With oldExisted false the state is NoneMade; with true it is AsBefore.
RunFailure writeFailedBeforeThePlace(const std::filesystem::path& result, int systemError, bool oldExisted) {
    return writeFailed(result, systemError, oldExisted ? ResultState::AsBefore : ResultState::NoneMade);
}

RunFailure oldTailNotCut(const std::filesystem::path& result, int systemError) {
    return writeFailed(result, systemError, ResultState::NewLinesThenOldTail);
}

RunFailure outOfMemory(const std::filesystem::path& result, ResultState left) {
    return {FailureKind::OutOfMemory, {result, 0, FailureReason::None, 0, {}, {}}, left};
}

namespace {

// The same fault, whatever each says the result holds.
bool sameFault(const RunFailure& failure, const std::exception_ptr& other) {
    // rethrow_exception is the only way to look inside an exception_ptr. Anything that is not a
    // RunFailure lands in the catch-all and counts as a different fault.
    try {
        std::rethrow_exception(other);
    } catch (const RunFailure& raised) {
        // The copy takes failure's result state, so == ignores what each says the result holds; ==
        // never compares earlier.
        RunFailure alike = raised;
        alike.withResultState(failure.resultState());
        return alike == failure;
    } catch (...) {}
    return false;
}

}  // namespace

// Suppose a full disk stops the filter with ENOSPC, and saving the lines before it fails again
// with ENOSPC. sameFault finds the two alike apart from their state, so writeFailure is returned
// alone. Otherwise a copy keeps firstFailure as earlier().
RunFailure writeFailedAfter(const RunFailure& writeFailure, const std::exception_ptr& firstFailure) {
    if (sameFault(writeFailure, firstFailure)) return writeFailure;
    RunFailure both = writeFailure;
    both.withEarlier(firstFailure);
    return both;
}

}  // namespace removal
