#include "removal/file_identity.h"

#include <sys/vfs.h>

namespace removal {

namespace {

// Magic numbers from the kernel's statfs: f_type.
constexpr long unreliableFileSystems[] = {
    0x65735546,                  // FUSE (sshfs, gvfs, bindfs, ...)
    0x6969,                      // NFS
    0x517B,                      // SMB
    static_cast<long>(0xFF534D42),  // CIFS
    static_cast<long>(0xFE534D42),  // SMB2
    0x01021997,                  // 9p
    0x00C36400,                  // Ceph
    0x5346414F,                  // AFS
    0x6B414653,                  // kAFS
    0x73757245,                  // Coda
    0x564C,                      // NCP
    0x13661366,                  // OrangeFS
    0x794C7630,                  // overlay
    0x47504653,                  // GPFS
};

}  // namespace

bool identityIsReliable(int fd) noexcept {
    struct statfs info {};
    if (::fstatfs(fd, &info) != 0) return false;
    for (const long type : unreliableFileSystems)
        if (static_cast<long>(info.f_type) == type) return false;
    return true;
}

}  // namespace removal
