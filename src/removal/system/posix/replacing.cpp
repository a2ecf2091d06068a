// Replacing a file whole: its attributes carried over to the new one, the
// rename, the folder synced. POSIX and Linux.

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include "removal/system/posix/retry.h"
#include "removal/system/platform_calls.h"

namespace removal::system {

using posix::lastError;
using posix::retryOnInterrupt;

namespace {

int fdOf(const File& file) noexcept { return static_cast<int>(file.handle()); }

bool noExtendedAttributes(int error) noexcept { return error == ENOTSUP || error == ENOSYS; }

constexpr char accessAcl[] = "system.posix_acl_access";
constexpr char capabilities[] = "security.capability";

// The names of a file's extended attributes, each ended by a zero byte.
Error attributeNames(int fd, std::unique_ptr<char[]>& names, ssize_t& size) noexcept {
    size = ::flistxattr(fd, nullptr, 0);
    if (size < 0) {
        const int error = errno;
        size = 0;
        return noExtendedAttributes(error) ? Error{} : posix::errorFrom(error);
    }
    names.reset(new (std::nothrow) char[static_cast<std::size_t>(size) + 1]);
    if (!names) return errorOfKind(ErrorKind::OutOfMemory);
    size = ::flistxattr(fd, names.get(), static_cast<std::size_t>(size));
    return size < 0 ? lastError() : Error{};
}

bool hasAttribute(int fd, const char* name) noexcept {
    return ::fgetxattr(fd, name, nullptr, 0) >= 0 || errno != ENODATA;
}

// Every extended attribute of `from` on `to` (ACLs are kept as such), and
// no ACL on `to` that `from` hasn't: one inherited from the folder goes.
Error carryOverExtendedAttributes(int from, int to) noexcept {
    if (!hasAttribute(from, accessAcl) && ::fremovexattr(to, accessAcl) != 0 && errno != ENODATA &&
        !noExtendedAttributes(errno))
        return lastError();
    std::unique_ptr<char[]> names;
    ssize_t got = 0;
    if (const Error error = attributeNames(from, names, got)) return error;
    for (ssize_t at = 0; at < got;) {
        const char* name = names.get() + at;
        at += static_cast<ssize_t>(std::char_traits<char>::length(name)) + 1;
        const bool isCapabilities = std::char_traits<char>::compare(name, capabilities, sizeof capabilities) == 0;
        const ssize_t valueSize = ::fgetxattr(from, name, nullptr, 0);
        if (valueSize < 0) return lastError();
        const std::unique_ptr<char[]> value(new (std::nothrow) char[static_cast<std::size_t>(valueSize) + 1]);
        if (!value) return errorOfKind(ErrorKind::OutOfMemory);
        const ssize_t valueGot = ::fgetxattr(from, name, value.get(), static_cast<std::size_t>(valueSize));
        if (valueGot < 0) return lastError();
        if (::fsetxattr(to, name, value.get(), static_cast<std::size_t>(valueGot), 0) != 0) {
            // Only a privileged run may give a file capabilities; without
            // them the file is what writing it in place would leave too.
            if (isCapabilities && (errno == EPERM || errno == EACCES)) continue;
            return lastError();
        }
    }
    return {};
}

}  // namespace

Error carryOverAttributes(const File& from, File& to) noexcept {
    if (const Error error = carryOverOwner(from, to)) return error;
    struct stat old {};
    if (::fstat(fdOf(from), &old) != 0) return lastError();
    // After the owner: a change of owner clears the set-user-ID bits and
    // the capabilities. After the last write too, which clears them as well.
    if (::fchmod(fdOf(to), old.st_mode & 07777) != 0) return lastError();
    return carryOverExtendedAttributes(fdOf(from), fdOf(to));
}

Error replaceFile(const std::filesystem::path& from, const std::filesystem::path& to) {
    return ::rename(from.c_str(), to.c_str()) == 0 ? Error{} : lastError();
}

Error removeFile(const std::filesystem::path& path) {
    return ::unlink(path.c_str()) == 0 ? Error{} : lastError();
}

Error syncFolder(const std::filesystem::path& folder) {
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return lastError();
    const int synced = retryOnInterrupt([&] { return ::fsync(fd); });
    const int error = errno;
    ::close(fd);
    // Some file systems can't sync a folder at all: nothing to wait for there.
    if (synced != 0 && error != EINVAL && error != ENOTSUP && error != ENOSYS) return posix::errorFrom(error);
    return {};
}

}  // namespace removal::system
