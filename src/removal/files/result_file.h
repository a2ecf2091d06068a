#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "removal/files/result_sink.h"
#include "removal/system/system.h"

namespace removal {

class SourceFile;

// The result file of a run. Nothing in it changes while the source is read:
// the lines go to a temporary file first, and only commit(), once the source
// has been read, puts them in place. So a result that is the source under a
// name the checks below can't see through still can't lose a byte before it
// is recognised.
//
// Where it can, the temporary file is a new file beside the result that no
// one else can open (without a name where the file system allows), and
// commit() gives it the old result's permissions, owner, group and extended
// attributes and renames it over the result: a crash leaves the old result or the
// new one, never a mix, and a second run writes a file of its own. Where it
// can't (the result has other hard links, its folder takes no new file, its
// owner or attributes can't be carried over), the lines wait in a file
// without a name, in the result's folder or else in the system's temporary
// folder, and commit() copies them over the old result, which keeps its
// inode. The result is locked against other runs from create() to close().
class ResultFile : public ResultSink {
public:
    // Raises ResultAlreadyOpen when the path names the open source under any
    // spelling or link, and ResultNotCreatable when the file can't be created
    // (also through another user's symbolic link in a shared folder, or
    // over another user's file there)
    // or opened for writing, is not a regular file (a folder, a device, a
    // terminal, a pipe, a socket, a file of /proc or /sys), is locked by
    // another program, when its name holds a wildcard, or when no temporary
    // file can be had (naming the folder where it was tried). Nothing is
    // created at the path yet where the result is replaced whole.
    void create(const std::filesystem::path& path, const SourceFile& source);
    bool isOpen() const noexcept { return pending_.isOpen(); }

    // On a disk without room for the old result and the new lines both, the
    // rest of the lines wait in memory until the source has been read, and
    // only then is the old result emptied for them (the user agreed to lose
    // it): a stop, a changed source or a crash meanwhile finds it whole. Past
    // what memory should keep, the old result is emptied at once.
    void writeAll(const char* data, std::size_t size) override;

    // Raises SourceUnreadable when the source changed during the run, and
    // ResultAlreadyOpen where device and inode prove nothing (FUSE, network
    // file systems) and the result's bytes can't prove it another file: it
    // is left alone then. After a failure of the temporary file outside the
    // result's disk, nothing is put in place.
    void commit() override;
    void commitWholeLines() override;
    ResultState state() const noexcept override;
    bool dropWritten() noexcept override;
    void close() override;
    void closeQuietly() noexcept override;

private:
    enum class Way { Replace, InPlace };

    void openPlace();
    void openExisting();
    bool startReplacement();
    void startInPlace();
    bool mayMakeRoom() const;
    bool makeRoom();
    bool holdBack(const char* data, std::size_t size);
    void writeHeldBack();
    void commitLines(bool keepWithoutWholeLines);
    void keepAsBefore() noexcept;
    system::Error writePending(const char* data, std::size_t size, std::size_t& written);
    void checkNotTheSource();
    void putInPlace(std::uint64_t size);
    void replace(std::uint64_t size);
    void writeInPlace(std::uint64_t size);
    system::Error openOldForWriting();
    bool folderStillNamed() const;
    void checkStillNamed(const system::FileIdentity& written) const;
    void discard() noexcept;
    void removePendingName() noexcept;
    void removeQuietly(const std::filesystem::path& name) const noexcept;
    [[noreturn]] void failWriting(const system::Error& error);

    std::filesystem::path path_;    // as typed, for the messages
    system::Place place_;           // links followed: the folder and name of the file to replace
    const SourceFile* source_ = nullptr;
    Way way_ = Way::Replace;
    system::FileStatus oldStatus_;
    system::File file_;         // the old result, locked; in place, the result itself
    system::File oldWritable_;  // the same, opened for writing once it is written
    system::File pending_;  // the lines written; replacing, the new result
    std::filesystem::path pendingName_;    // replacing: its name in the folder until the rename, if it has one
    std::filesystem::path pendingFolder_;  // where it lies
    bool pendingOnResultDisk_ = true;
    std::uint64_t written_ = 0;
    bool existedBefore_ = false;
    bool createdHere_ = false;
    bool identityReliable_ = true;
    bool oldEmptied_ = false;
    bool placed_ = false;       // new lines went over the old result, or took its name
    bool wholeResult_ = false;  // what was placed is every line the run decided
    bool tailLeft_ = false;     // in place, the old tail stayed after the new lines
    std::string heldBack_;      // lines that wait for the old result's room, in memory reserved at once
    bool writeFailed_ = false;
    bool untouchable_ = false;  // failed before the result was touched
    bool committed_ = false;
};

}  // namespace removal
