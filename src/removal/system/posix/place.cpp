// The result's place: its folder open, everything else relative to it.
// POSIX and Linux.

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <pwd.h>
#include <string>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

#include "removal/system/posix/retry.h"
#include "removal/system/posix/stand_ins.h"
#include "removal/system/platform_calls.h"

namespace removal::system {

using posix::lastError;
using posix::retryOnInterrupt;

namespace {

int fdOf(const File& file) noexcept { return static_cast<int>(file.handle()); }

std::string userName(uid_t uid) {
    struct passwd entry {};
    struct passwd* found = nullptr;
    char buffer[4096];
    if (::getpwuid_r(uid, &entry, buffer, sizeof buffer, &found) == 0 && found != nullptr) return found->pw_name;
    return std::to_string(uid);
}

// As the kernel's protection of links in shared folders has it: in a folder
// where anyone may write and only owners may remove (/tmp, a common folder),
// a link is followed only when its owner is the one who follows it or the
// folder's owner. Otherwise anyone could point the runner's writes anywhere.
bool linkMayBeFollowed(const struct stat& folder, const struct stat& link) noexcept {
    const bool shared = (folder.st_mode & S_ISVTX) != 0 && (folder.st_mode & S_IWOTH) != 0;
    return !shared || link.st_uid == ::geteuid() || link.st_uid == folder.st_uid;
}

// As the kernel's protection of files in such folders has it: a file there
// (a FIFO too) that belongs neither to the one who opens it nor to the
// folder's owner is not written, though anyone may write it. Its owner
// could read whatever went into it.
bool fileMayBeWritten(const struct stat& folder, const struct stat& file) noexcept {
    const bool shared = (folder.st_mode & S_ISVTX) != 0 && (folder.st_mode & S_IWOTH) != 0;
    const bool guarded = S_ISREG(file.st_mode) || S_ISFIFO(file.st_mode);
    return !shared || !guarded || file.st_uid == ::geteuid() || file.st_uid == folder.st_uid;
}

// Where a walk starts: the root for an absolute path, else the current folder.
Error openStart(bool absolute, File& folder) noexcept {
    // O_PATH: a folder that may be entered but not listed is still a place.
    const int fd = ::open(absolute ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return lastError();
    folder = File(fd);
    return {};
}

// The target of the link open in `link` (O_PATH, not followed): read from
// the very link whose owner was looked at.
Error readLink(int link, std::string& target) {
    target.assign(256, '\0');
    for (;;) {
        const ssize_t got = ::readlinkat(link, "", target.data(), target.size());
        if (got < 0) return lastError();
        if (static_cast<std::size_t>(got) < target.size()) {
            target.resize(static_cast<std::size_t>(got));
            return {};
        }
        target.resize(target.size() * 2);
    }
}

// A path's names after its root, put on the stack of names still to walk
// (the next one last). A path that ends in a separator ends in an empty name.
void pushNames(const std::filesystem::path& path, std::vector<std::string>& names) {
    std::vector<std::string> parts;
    for (const std::filesystem::path& part : path.relative_path()) parts.push_back(part.native());
    names.insert(names.end(), parts.rbegin(), parts.rend());
}

// The folder above the one a walk has reached, in the walk's words: what it
// reached is a folder, never a link, so its last name may simply go.
std::filesystem::path folderAbove(const std::filesystem::path& reached) {
    if (reached.empty() || reached.filename() == "..") return reached / "..";
    return reached.has_relative_path() ? reached.parent_path() : reached;
}

Error giveName(const Place& place, File& file, std::filesystem::path& name) {
    const std::string self = "/proc/self/fd/" + std::to_string(fdOf(file));
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string candidate = posix::freshStandInName();
        if (candidate.empty()) return errorOfKind(ErrorKind::Other);
        int linked = ::linkat(AT_FDCWD, self.c_str(), fdOf(place.folder), candidate.c_str(), AT_SYMLINK_FOLLOW);
        // Without /proc: the call that needs a privilege.
        if (linked != 0 && errno == ENOENT)
            linked = ::linkat(fdOf(file), "", fdOf(place.folder), candidate.c_str(), AT_EMPTY_PATH);
        if (linked == 0) {
            name = candidate;
            return {};
        }
        if (errno != EEXIST) return lastError();
    }
    return errorOfKind(ErrorKind::Other);
}

// The process's umask, read without changing it (umask() would, for a
// moment, for every thread).
mode_t currentUmask() noexcept {
    std::unique_ptr<FILE, int (*)(FILE*)> status(std::fopen("/proc/self/status", "re"), std::fclose);
    if (status) {
        char line[256];
        while (std::fgets(line, sizeof line, status.get()) != nullptr) {
            unsigned mask = 0;
            if (std::sscanf(line, "Umask: %o", &mask) == 1) return static_cast<mode_t>(mask);
        }
    }
    return 022;
}

constexpr char accessAcl[] = "system.posix_acl_access";
constexpr char defaultAcl[] = "system.posix_acl_default";

// The access ACL a file created with mode 0666 gets from its folder's
// default ACL: each class entry limited by that mode (the kernel's own rule;
// named entries stay, the mask limits them).
bool inheritedAcl(char* acl, std::size_t size) noexcept {
    constexpr std::size_t header = 4;
    constexpr std::size_t entry = 8;
    if (size < header || (size - header) % entry != 0) return false;
    constexpr unsigned userObject = 0x01, groupObject = 0x04, mask = 0x10, other = 0x20;
    bool hasMask = false;
    for (std::size_t at = header; at < size; at += entry)
        if ((static_cast<unsigned char>(acl[at]) | static_cast<unsigned char>(acl[at + 1]) << 8) == mask)
            hasMask = true;
    for (std::size_t at = header; at < size; at += entry) {
        const unsigned tag = static_cast<unsigned char>(acl[at]) | static_cast<unsigned char>(acl[at + 1]) << 8;
        const bool limited = tag == userObject || tag == mask || tag == other || (tag == groupObject && !hasMask);
        if (limited) acl[at + 2] = static_cast<char>(acl[at + 2] & 06);
    }
    return true;
}

}  // namespace

Error openPlace(const std::filesystem::path& path, Place& place, RefusedLink& refused) {
    // Name by name from the start, as the kernel walks a path, so that each
    // link on the way, in a folder of the path as much as at its end, is
    // looked at before it is followed. ".." goes up from the folder the walk
    // has really reached (past a link, the one its target is in), as it
    // does for every other program that is given the path.
    place = Place();
    File at;
    if (const Error error = openStart(path.is_absolute(), at)) return error;
    std::filesystem::path reached = path.is_absolute() ? path.root_path() : std::filesystem::path();
    std::vector<std::string> names;
    pushNames(path, names);
    int links = 0;
    while (!names.empty()) {
        const std::string name = std::move(names.back());
        names.pop_back();
        const bool last = names.empty();
        // The last name is the file's, whatever it is; a folder's own names
        // are told by the look at the file.
        if (last && (name.empty() || name == "." || name == "..")) {
            place.name = name;
            break;
        }
        if (name.empty() || name == ".") continue;
        if (name == "..") {
            const int fd = ::openat(fdOf(at), "..", O_PATH | O_DIRECTORY | O_CLOEXEC);
            if (fd < 0) return lastError();
            at = File(fd);
            reached = folderAbove(reached);
            continue;
        }
        // The name itself, a link not followed: its owner and its target are
        // then the same link's, whatever is put under the name meanwhile.
        const int fd = ::openat(fdOf(at), name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) {
            if (last && errno == ENOENT) {
                place.name = name;
                break;
            }
            return lastError();
        }
        File found(fd);
        struct stat status {};
        if (::fstat(fd, &status) != 0) return lastError();
        if (S_ISLNK(status.st_mode)) {
            struct stat folder {};
            if (::fstat(fdOf(at), &folder) != 0) return lastError();
            if (!linkMayBeFollowed(folder, status)) {
                refused = {reached / name, userName(status.st_uid)};
                return errorOfKind(ErrorKind::AccessDenied);
            }
            // As many links as the kernel follows before it calls it a loop.
            if (++links > 40) return posix::errorFrom(ELOOP);
            std::string target;
            if (const Error error = readLink(fd, target)) return error;
            // A relative target from the folder that holds the link.
            if (std::filesystem::path(target).is_absolute()) {
                if (const Error error = openStart(true, at)) return error;
                reached = std::filesystem::path(target).root_path();
            }
            pushNames(target, names);
            continue;
        }
        if (last) {
            place.name = name;
            break;
        }
        if (!S_ISDIR(status.st_mode)) return posix::errorFrom(ENOTDIR);
        at = std::move(found);
        reached /= name;
    }
    place.folder = std::move(at);
    place.folderPath = reached.empty() ? std::filesystem::path(".") : reached;
    return {};
}

Error statusAt(const Place& place, FileStatus& status) {
    // Through a handle of its own (O_PATH opens no device and waits for no
    // FIFO), so that statusOf tells it as it tells any file.
    const int fd =
        ::openat(fdOf(place.folder), place.name.empty() ? "." : place.name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return lastError();
    const File opened(fd);
    return statusOf(opened, status);
}

Error foreignOwnerAt(const Place& place, std::string& owner) {
    owner.clear();
    struct stat folder {};
    struct stat file {};
    if (::fstat(fdOf(place.folder), &folder) != 0) return lastError();
    if (::fstatat(fdOf(place.folder), place.name.empty() ? "." : place.name.c_str(), &file, AT_SYMLINK_NOFOLLOW) != 0)
        return lastError();
    if (!fileMayBeWritten(folder, file)) owner = userName(file.st_uid);
    return {};
}

Error foreignOwnerAt(const Place& place, const File& opened, std::string& owner) {
    owner.clear();
    struct stat folder {};
    struct stat file {};
    if (::fstat(fdOf(place.folder), &folder) != 0 || ::fstat(fdOf(opened), &file) != 0) return lastError();
    if (!fileMayBeWritten(folder, file)) owner = userName(file.st_uid);
    return {};
}

Error openForWritingAt(const Place& place, bool create, File& file) {
    if (place.name.empty()) return posix::errorFrom(EISDIR);
    const int creation = create ? O_CREAT | O_EXCL : 0;
    const int flags = O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | creation;
    int fd = ::openat(fdOf(place.folder), place.name.c_str(), O_RDWR | flags, 0666);
    if (fd < 0 && errno == EACCES) fd = ::openat(fdOf(place.folder), place.name.c_str(), O_WRONLY | flags, 0666);
    if (fd < 0) return lastError();
    file = File(fd);
    return {};
}

Error openExistingAt(const Place& place, File& file) {
    if (place.name.empty()) return posix::errorFrom(EISDIR);
    // Whether it could be opened for writing, asked without opening it so.
    if (::faccessat(fdOf(place.folder), place.name.c_str(), W_OK, AT_EACCESS | AT_SYMLINK_NOFOLLOW) != 0)
        return lastError();
    const int flags = O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
    int fd = ::openat(fdOf(place.folder), place.name.c_str(), O_RDONLY | flags);
    // A file this user may write but not read.
    if (fd < 0 && errno == EACCES) fd = ::openat(fdOf(place.folder), place.name.c_str(), O_WRONLY | flags);
    if (fd < 0) return lastError();
    file = File(fd);
    return {};
}

Error reopenForWriting(const File& file, File& writable) {
    // Through the open file itself, not its name: whatever the name holds now.
    const std::string self = "/proc/self/fd/" + std::to_string(fdOf(file));
    int fd = ::open(self.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0 && errno == EACCES) fd = ::open(self.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return lastError();
    writable = File(fd);
    return {};
}

Error createPrivateFile(const Place& place, File& file, std::filesystem::path& name) {
    name.clear();
    // Mode 0600 whatever the umask; a folder's default ACL can't widen it
    // either, as the mode's group bits become the ACL's mask.
    const int unnamed = ::openat(fdOf(place.folder), ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (unnamed >= 0) {
        file = File(unnamed);
        return {};
    }
    if (errno == EACCES || errno == EROFS || errno == ENOSPC || errno == EDQUOT) return lastError();
    std::string named;
    if (const Error error = posix::createStandIn(fdOf(place.folder), file, named)) return error;
    name = named;
    return {};
}

Error carryOverOwner(const File& from, File& to) noexcept {
    struct stat old {};
    if (::fstat(fdOf(from), &old) != 0) return lastError();
    struct stat fresh {};
    if (::fstat(fdOf(to), &fresh) != 0) return lastError();
    if ((old.st_uid != fresh.st_uid || old.st_gid != fresh.st_gid) && ::fchown(fdOf(to), old.st_uid, old.st_gid) != 0)
        return lastError();
    return {};
}

Error giveNewFilePermissions(const Place& place, File& file) noexcept {
    // The folder's default ACL, read through a handle that may read it.
    const int folder = ::openat(fdOf(place.folder), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        char acl[1024];
        const ssize_t got = ::fgetxattr(folder, defaultAcl, acl, sizeof acl);
        ::close(folder);
        if (got > 0 && inheritedAcl(acl, static_cast<std::size_t>(got)) &&
            ::fsetxattr(fdOf(file), accessAcl, acl, static_cast<std::size_t>(got), 0) == 0)
            return {};
    }
    return ::fchmod(fdOf(file), 0666 & ~currentUmask()) == 0 ? Error{} : lastError();
}

// Under the place's name only where no file has it: a file put there since
// the run looked was never looked at, nor was the user asked about it.
Error takeFreeName(const Place& place, const std::filesystem::path& name) {
    const int folder = fdOf(place.folder);
    if (::renameat2(folder, name.c_str(), folder, place.name.c_str(), RENAME_NOREPLACE) == 0) return {};
    if (errno != EINVAL && errno != ENOSYS) return lastError();
    // A file system that can't rename so: a second name, which never
    // replaces a file, then the first goes.
    if (::linkat(folder, name.c_str(), folder, place.name.c_str(), 0) == 0) {
        (void)::unlinkat(folder, name.c_str(), 0);
        return {};
    }
    if (errno != EPERM && errno != EOPNOTSUPP) return lastError();
    // Nor one without hard links: as it can.
    return ::renameat(folder, name.c_str(), folder, place.name.c_str()) == 0 ? Error{} : lastError();
}

Error putInPlace(const Place& place, File& file, std::filesystem::path& name, File& old) {
    if (name.empty()) {
        if (const Error error = giveName(place, file, name)) return error;
    }
    if (!old.isOpen()) {
        if (const Error error = takeFreeName(place, name)) return error;
    } else if (::renameat(fdOf(place.folder), name.c_str(), fdOf(place.folder), place.name.c_str()) != 0) {
        return lastError();
    }
    name.clear();
    return {};
}

Error removeAt(const Place& place, const std::filesystem::path& name) {
    return ::unlinkat(fdOf(place.folder), name.c_str(), 0) == 0 ? Error{} : lastError();
}

Error syncFolder(const Place& place) {
    const int fd = ::openat(fdOf(place.folder), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // A folder that may be entered but not read: its names go as the system flushes them.
    if (fd < 0) return errno == EACCES ? Error{} : lastError();
    const int synced = retryOnInterrupt([&] { return ::fsync(fd); });
    const int error = errno;
    ::close(fd);
    // Some file systems can't sync a folder at all: nothing to wait for there.
    if (synced != 0 && error != EINVAL && error != ENOTSUP && error != ENOSYS && error != EBADF)
        return posix::errorFrom(error);
    return {};
}

void removeStaleTemporaryFiles(const Place& place) noexcept { posix::removeStaleStandIns(fdOf(place.folder)); }

}  // namespace removal::system
