#pragma once

// A small file system of a given kind, mounted for a test: tmpfs, or a loop
// image made by the Debian mkfs tools. Needs root; whyNot() says why there
// is none otherwise.

#include <cstdint>
#include <filesystem>
#include <string>

namespace removal_tests {

class LoopDisk {
public:
    // `kind`: "tmpfs", "ext4", "btrfs" or "xfs"; `megabytes`: its size.
    LoopDisk(const std::filesystem::path& workFolder, const std::string& kind, unsigned megabytes);
    ~LoopDisk();
    LoopDisk(const LoopDisk&) = delete;
    LoopDisk& operator=(const LoopDisk&) = delete;

    bool mounted() const { return mounted_; }
    const std::string& whyNot() const { return whyNot_; }
    const std::filesystem::path& root() const { return mountPoint_; }

    // Bytes that an ordinary user (or root, who may use the blocks kept for
    // it) may still write.
    std::uint64_t freeBytes(bool asRoot) const;
    // Fills the disk until about `leave` bytes can still be written by
    // `user` (root when empty).
    void fillLeaving(std::uint64_t leave, const std::string& user);
    // How many bytes `user` (root when empty) can write there now, found by
    // writing them: what statvfs tells leaves out the file system's own
    // reserves.
    std::uint64_t room(const std::string& user) const;

private:
    std::string kind_;
    std::filesystem::path image_;
    std::filesystem::path mountPoint_;
    bool mounted_ = false;
    std::string whyNot_;
};

}  // namespace removal_tests
