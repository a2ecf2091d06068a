#pragma once

#include <cstdint>
#include <filesystem>
#include <sys/stat.h>

#include "removal/file_descriptor.h"
#include "removal/line_reader.h"
#include "removal/source_range.h"

namespace removal {

// The source file of a run, open for reading. Only a regular file is taken:
// a directory, a FIFO or a device fails at once instead of hanging the window.
class SourceFile : public BlockSource, public RandomAccessSource {
public:
    // Raises SourceNotFound or SourceUnreadable.
    void open(const std::filesystem::path& path);
    bool isOpen() const noexcept { return fd_.isOpen(); }
    void close() noexcept { fd_.closeQuietly(); }

    // Device and inode of the open file, to recognise it under another name.
    bool isSameFileAs(const struct stat& other) const noexcept;
    // The file's size when it was opened.
    std::uint64_t size() const noexcept { return static_cast<std::uint64_t>(identity_.st_size); }
    int descriptor() const noexcept { return fd_.get(); }

    std::size_t readBlock(char* buffer, std::size_t capacity) override;
    RandomAccessSource* randomAccess() noexcept override { return this; }
    std::size_t readAt(std::uint64_t offset, char* buffer, std::size_t capacity) override;
    // In the system's cache, as far as samples all through it tell.
    bool bytesInMemory() override;

private:
    std::filesystem::path path_;
    FileDescriptor fd_;
    struct stat identity_ {};
};

}  // namespace removal
