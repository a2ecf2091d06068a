// What a file is, and where it lies: POSIX and Linux.

#include <dirent.h>
#include <memory>
#include <sys/stat.h>
#include <sys/vfs.h>

#include "removal/system/posix/retry.h"
#include "removal/system/platform_calls.h"

namespace removal::system {

using posix::lastError;

namespace {

FileKind kindOf(mode_t mode) noexcept {
    if (S_ISREG(mode)) return FileKind::Regular;
    if (S_ISDIR(mode)) return FileKind::Folder;
    if (S_ISFIFO(mode)) return FileKind::Pipe;
    if (S_ISSOCK(mode)) return FileKind::Socket;
    if (S_ISCHR(mode)) return FileKind::CharacterDevice;
    if (S_ISBLK(mode)) return FileKind::BlockDevice;
    return FileKind::Other;
}

void fill(const struct stat& raw, FileStatus& status) noexcept {
    status.kind = kindOf(raw.st_mode);
    status.size = static_cast<std::uint64_t>(raw.st_size);
    status.identity = {static_cast<std::uint64_t>(raw.st_dev), static_cast<std::uint64_t>(raw.st_ino), 0};
    status.modifiedNanoseconds = static_cast<std::int64_t>(raw.st_mtim.tv_sec) * 1'000'000'000 + raw.st_mtim.tv_nsec;
    status.hiddenOrSystem = false;  // a dot file counts, as it does when named in full
    status.links = static_cast<std::uint64_t>(raw.st_nlink);
}

int fdOf(const File& file) noexcept { return static_cast<int>(file.handle()); }

// Magic numbers from the kernel's statfs: f_type.
constexpr long overlayMagic = 0x794C7630;

constexpr long unreliableFileSystems[] = {
    0x65735546,                     // FUSE (sshfs, gvfs, bindfs, ...)
    0x6969,                         // NFS
    0x517B,                         // SMB
    static_cast<long>(0xFF534D42),  // CIFS
    static_cast<long>(0xFE534D42),  // SMB2
    0x01021997,                     // 9p
    0x00C36400,                     // Ceph
    0x5346414F,                     // AFS
    0x6B414653,                     // kAFS
    0x73757245,                     // Coda
    0x564C,                         // NCP
    0x13661366,                     // OrangeFS
    overlayMagic,                   // overlay, but see identitiesAreReliable
    0x47504653,                     // GPFS
};

constexpr long pseudoFileSystems[] = {
    0x9fa0,      // proc
    0x62656572,  // sysfs
    0x64626720,  // debugfs
    0x74726163,  // tracefs
    0x73636673,  // securityfs
    0x27e0eb,    // cgroup
    0x63677270,  // cgroup2
    0x6e736673,  // nsfs
    0x50495045,  // pipefs
    0xcafe4a11,  // bpf
    0x42494e4d,  // binfmt_misc
    0x1cd1,      // devpts
};

bool typeIsAmong(const File& file, const long* types, std::size_t count, bool whenUnknown) noexcept {
    struct statfs info {};
    if (::fstatfs(fdOf(file), &info) != 0) return whenUnknown;
    for (std::size_t k = 0; k < count; ++k)
        if (static_cast<long>(info.f_type) == types[k]) return true;
    return false;
}

}  // namespace

Error statusOf(const std::filesystem::path& path, FileStatus& status) {
    struct stat raw {};
    if (::stat(path.c_str(), &raw) != 0) return lastError();
    fill(raw, status);
    return {};
}

Error statusOf(const File& file, FileStatus& status) {
    struct stat raw {};
    if (::fstat(fdOf(file), &raw) != 0) return lastError();
    fill(raw, status);
    return {};
}

bool identitiesAreReliable(const File& source, const File& result) noexcept {
    const std::size_t count = std::size(unreliableFileSystems);
    if (!typeIsAmong(source, unreliableFileSystems, count, true) &&
        !typeIsAmong(result, unreliableFileSystems, count, true))
        return true;
    // One overlay mount (the root of a container) shows each file of its
    // layers under one identity: only a path from outside it, into a
    // layer's own folder, can be a second name, and that path has another
    // device number.
    constexpr long overlay[] = {overlayMagic};
    struct stat a {};
    struct stat b {};
    return typeIsAmong(source, overlay, 1, false) && typeIsAmong(result, overlay, 1, false) &&
           ::fstat(fdOf(source), &a) == 0 && ::fstat(fdOf(result), &b) == 0 && a.st_dev == b.st_dev;
}

bool isPseudoFileSystem(const File& file) noexcept {
    return typeIsAmong(file, pseudoFileSystems, std::size(pseudoFileSystems), false);
}

bool isPseudoFileSystem(const std::filesystem::path& path) {
    struct statfs info {};
    if (::statfs(path.c_str(), &info) != 0) {
        const std::filesystem::path folder = path.parent_path();
        if (::statfs(folder.empty() ? "." : folder.c_str(), &info) != 0) return false;
    }
    for (const long type : pseudoFileSystems)
        if (static_cast<long>(info.f_type) == type) return true;
    return false;
}

bool forEachName(const std::filesystem::path& folder, const std::function<bool(const std::filesystem::path&)>& entry) {
    const std::unique_ptr<DIR, int (*)(DIR*)> entries(::opendir(folder.c_str()), ::closedir);
    if (!entries) return false;
    while (const dirent* found = ::readdir(entries.get())) {
        const std::string_view name = found->d_name;
        if (name == "." || name == "..") continue;
        if (!entry(std::filesystem::path(name))) break;
    }
    return true;
}

}  // namespace removal::system
