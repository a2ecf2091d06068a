/*
 * Opens a nameless file for reading and writing, trying three ways in order and returning the
 * first descriptor that opens. The first is unnamed in the given folder through O_TMPFILE, the
 * second unnamed in TMPDIR or /tmp, the third a mkostemp file in that temporary folder, unlinked
 * once it is open.
 */
#include "removal/temporary_file.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace removal {

namespace {

FileDescriptor unnamedIn(const std::filesystem::path& folder) {
    return FileDescriptor(::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600));
}

// Where O_TMPFILE is not supported: a named file, unlinked at once.
FileDescriptor unlinkedIn(const std::filesystem::path& folder) {
    std::string name = (folder / "udalenie-dubley-XXXXXX").string();
    FileDescriptor fd(::mkostemp(name.data(), O_CLOEXEC));
    // The name is removed only after mkostemp has opened the file, so a failure leaves no file
    // behind, just a closed descriptor.
    if (fd.isOpen()) ::unlink(name.c_str());
    return fd;
}

}  // namespace

FileDescriptor openAnonymousFile(const std::filesystem::path& folder) {
    if (FileDescriptor fd = unnamedIn(folder); fd.isOpen()) return fd;
    const char* configured = std::getenv("TMPDIR");
    // An empty TMPDIR counts as unset, so it falls back to /tmp rather than naming the working
    // folder.
    const std::filesystem::path temporary = configured != nullptr && *configured != '\0' ? configured : "/tmp";
    if (FileDescriptor fd = unnamedIn(temporary); fd.isOpen()) return fd;
    return unlinkedIn(temporary);
}

}  // namespace removal
