// Named stand-ins for files without a name, and their removal after a kill.
// POSIX and Linux.

#include "removal/system/posix/stand_ins.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <string_view>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "removal/system/posix/retry.h"

namespace removal::system::posix {

namespace {

// Short whatever the result's name, and the same in every folder.
constexpr char prefix[] = ".udd~";
constexpr std::size_t randomLetters = 8;

bool isStandInName(std::string_view name) noexcept {
    return name.size() == sizeof prefix - 1 + randomLetters && name.starts_with(prefix);
}

bool sameFile(const struct stat& one, const struct stat& other) noexcept {
    return one.st_ino == other.st_ino && one.st_dev == other.st_dev;
}

}  // namespace

std::string freshStandInName() {
    static constexpr char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    unsigned char random[randomLetters];
    if (!randomBytes(random, sizeof random)) return {};
    std::string name = prefix;
    for (const unsigned char byte : random) name += letters[byte % (sizeof letters - 1)];
    return name;
}

Error createStandIn(int folder, File& file, std::string& name) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string candidate = freshStandInName();
        if (candidate.empty()) return errorOfKind(ErrorKind::Other);
        // For this user alone: its lines are no one else's business, and a
        // folder's default ACL can't widen 0600 (its group bits are the mask).
        const int fd = ::openat(folder, candidate.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            return lastError();
        }
        File created(fd);
        // Locked at once: the next run's sweep removes only what no one holds.
        (void)retryOnInterrupt([&] { return ::flock(fd, LOCK_EX); });
        struct stat held {};
        struct stat named {};
        if (::fstat(fd, &held) != 0) return lastError();
        if (::fstatat(folder, candidate.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 || !sameFile(named, held)) continue;
        file = std::move(created);
        name = candidate;
        return {};
    }
    return errorOfKind(ErrorKind::Other);
}

void removeStaleStandIns(int folder) noexcept {
    const int listing = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listing < 0) return;
    DIR* entries = ::fdopendir(listing);
    if (entries == nullptr) {
        ::close(listing);
        return;
    }
    while (const dirent* found = ::readdir(entries)) {
        if (!isStandInName(found->d_name)) continue;
        const int fd = ::openat(folder, found->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat held {};
        struct stat named {};
        // A live run holds its file locked; a free lock is a dead run's.
        const bool stale = ::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && held.st_uid == ::geteuid() &&
                           ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
                           ::fstatat(folder, found->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0 && sameFile(named, held);
        if (stale) (void)::unlinkat(folder, found->d_name, 0);
        ::close(fd);
    }
    ::closedir(entries);
}

}  // namespace removal::system::posix
