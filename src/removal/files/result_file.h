#pragma once

#include <cstdint>
#include <filesystem>

#include "removal/files/result_sink.h"
#include "removal/system/system.h"

namespace removal {

class SourceFile;

// The result file of a run. Nothing in it changes while the source is read:
// the lines go to a temporary file first, and only commit(), once the source
// has been read, copies them into the result. So a result that is the source
// under a name the checks below can't see through still can't lose a byte
// before it is recognised. The result keeps its inode, owner, permissions and
// links, and is locked against other programs from create() to close().
class ResultFile : public ResultSink {
public:
    // Raises ResultAlreadyOpen when the path names the open source under any
    // spelling or link, and ResultNotCreatable when the file can't be created
    // or opened for writing, is not a regular file (a folder, a device, a
    // terminal, a pipe, a socket), is locked by another program, or when its
    // name holds a wildcard. The result is created when missing, otherwise
    // left as it is.
    void create(const std::filesystem::path& path, const SourceFile& source);
    bool isOpen() const noexcept { return file_.isOpen(); }

    void writeAll(const char* data, std::size_t size) override;

    // Where device and inode prove nothing (FUSE, network file systems) a
    // result that holds exactly the source's bytes is taken for the source
    // itself and left alone: ResultAlreadyOpen.
    void commit() override;
    void close() override;
    void closeQuietly() noexcept override;

private:
    std::filesystem::path path_;
    const SourceFile* source_ = nullptr;
    system::File file_;     // the result itself
    system::File pending_;  // the lines written, until commit()
    std::uint64_t written_ = 0;
    bool existedBefore_ = false;
    bool identityReliable_ = true;
};

}  // namespace removal
