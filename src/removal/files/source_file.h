#pragma once

#include <cstdint>
#include <filesystem>

#include "removal/filter/source_range.h"
#include "removal/record_file/line_reader.h"
#include "removal/system/system.h"

namespace removal {

// The source file of a run, open for reading. Only a regular file is taken:
// a directory, a FIFO or a device fails at once instead of hanging the window.
// It is locked shared while open: a run writing it as its result in place
// holds it exclusively, and one of the two is refused.
class SourceFile : public BlockSource, public RandomAccessSource {
public:
    // Raises SourceNotFound or SourceUnreadable.
    void open(const std::filesystem::path& path);
    bool isOpen() const noexcept { return file_.isOpen(); }
    void close() noexcept { file_.closeQuietly(); }

    // Whether `other` is the open file, under whatever name.
    bool isSameFileAs(const system::FileStatus& other) const noexcept {
        return isOpen() && status_.identity == other.identity;
    }
    // The file's size when it was opened.
    std::uint64_t size() const noexcept { return status_.size; }
    // Whether its size or time of change differs from when it was opened:
    // another program wrote it meanwhile (true too when that can't be told).
    bool changedSinceOpened() const noexcept;
    const std::filesystem::path& path() const noexcept { return path_; }
    const system::File& file() const noexcept { return file_; }

    std::size_t readBlock(char* buffer, std::size_t capacity) override;
    RandomAccessSource* randomAccess() noexcept override { return this; }
    std::size_t readAt(std::uint64_t offset, char* buffer, std::size_t capacity) override;
    bool bytesInMemory() override { return system::current().bytesInMemory(file_, size()); }

private:
    std::filesystem::path path_;
    system::File file_;
    system::FileStatus status_;
};

}  // namespace removal
