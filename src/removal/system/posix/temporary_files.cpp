// Temporary files: without a name where the file system allows, else named.
// POSIX and Linux.

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <unistd.h>

#include "removal/system/posix/retry.h"
#include "removal/system/posix/stand_ins.h"
#include "removal/system/platform_calls.h"

namespace removal::system {

using posix::lastError;

namespace {

Error openInto(File& file, int fd) noexcept {
    if (fd < 0) return lastError();
    file = File(fd);
    return {};
}

Error unnamedIn(const std::filesystem::path& folder, File& file) {
    return openInto(file, ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600));
}

// Where O_TMPFILE is not supported: a named stand-in, unlinked at once. A
// run killed before that leaves it behind; the next run to make one in the
// folder removes it, as the result's folder has its own removed.
Error unlinkedIn(const std::filesystem::path& folder, File& file) {
    const int fd = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return lastError();
    const File opened(fd);
    posix::removeStaleStandIns(fd);
    std::string name;
    if (const Error error = posix::createStandIn(fd, file, name)) return error;
    (void)::unlinkat(fd, name.c_str(), 0);
    return {};
}

}  // namespace

std::filesystem::path temporaryFolder() {
    const char* configured = std::getenv("TMPDIR");
    return configured != nullptr && *configured != '\0' ? configured : "/tmp";
}

Error createTemporaryFile(const std::filesystem::path& folder, const std::filesystem::path& stem, File& file,
                          std::filesystem::path& name) {
    static constexpr char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    for (int attempt = 0; attempt < 100; ++attempt) {
        unsigned char random[8];
        if (!randomBytes(random, sizeof random)) return errorOfKind(ErrorKind::Other);
        std::string candidate = stem.native();
        for (const unsigned char byte : random) candidate += letters[byte % (sizeof letters - 1)];
        const std::filesystem::path path = folder / candidate;
        // For this user alone: its lines are no one else's business, and a
        // folder's default ACL can't widen 0600 (its group bits are the mask).
        const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0) {
            file = File(fd);
            name = path;
            return {};
        }
        if (errno != EEXIST) return lastError();
    }
    return errorOfKind(ErrorKind::Other);
}

Error openAnonymousFileIn(const std::filesystem::path& folder, File& file) {
    const Error unnamed = unnamedIn(folder, file);
    if (!unnamed) return {};
    // A folder that can't be written fails the same way again.
    if (unnamed.kind == ErrorKind::AccessDenied || unnamed.kind == ErrorKind::NotFound) return unnamed;
    return unlinkedIn(folder, file);
}

}  // namespace removal::system
