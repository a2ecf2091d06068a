#pragma once

namespace removal {

// True when the file system of the open file gives every file its own device
// and inode, so that two paths to one file are known to be one by them: local
// file systems, bind mounts included. FUSE, network and overlay file systems
// may show one file under different numbers.
bool identityIsReliable(int fd) noexcept;

}  // namespace removal
