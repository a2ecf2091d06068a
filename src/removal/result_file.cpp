#include "removal/result_file.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "removal/file_bytes.h"
#include "removal/file_identity.h"
#include "removal/file_name_pattern.h"
#include "removal/run_failure.h"
#include "removal/source_file.h"
#include "removal/temporary_file.h"

namespace removal {

namespace {

std::string openFailureReason(int error) {
    switch (error) {
    case EISDIR: return "это папка";
    case ENXIO: return "это канал, который никто не читает";
    case ENOENT: return "нет папки, в которой он должен быть";
    default: return systemErrorText(error);
    }
}

std::string notARegularFile(mode_t mode) {
    if (S_ISDIR(mode)) return "это папка";
    if (S_ISFIFO(mode)) return "это канал, а не обычный файл";
    if (S_ISSOCK(mode)) return "это сокет, а не обычный файл";
    if (S_ISCHR(mode)) return "это устройство или терминал, а не обычный файл";
    if (S_ISBLK(mode)) return "это дисковое устройство, а не обычный файл";
    return "это не обычный файл";
}

bool endsWithSlash(const std::filesystem::path& path) {
    const std::string& text = path.native();
    return !text.empty() && text.back() == '/';
}

// Read and write, so that the result's bytes can be compared with the
// source's; write only when the file may not be read.
// O_NONBLOCK: a FIFO put in place after the look fails instead of waiting.
int openForWriting(const std::filesystem::path& path) {
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EACCES) return fd;
    return ::open(path.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0666);
}

std::filesystem::path folderOf(const std::filesystem::path& path) {
    const std::filesystem::path folder = path.parent_path();
    return folder.empty() ? std::filesystem::path(".") : folder;
}

}  // namespace

void ResultFile::create(const std::filesystem::path& path, const SourceFile& source) {
    path_ = path;
    source_ = &source;
    if (nameHoldsWildcard(path)) throw resultNotCreatable(path, "в имени файла не может быть знаков * и ?");

    // Look before opening: a read-only source named as the result is then
    // named for what it is, and a device or a terminal is never opened.
    struct stat status {};
    const bool existed = ::stat(path.c_str(), &status) == 0;
    if (existed && source.isSameFileAs(status)) throw resultAlreadyOpen(path);
    if (existed && !S_ISREG(status.st_mode)) throw resultNotCreatable(path, notARegularFile(status.st_mode));
    if (!existed && endsWithSlash(path))
        throw resultNotCreatable(path, "имя оканчивается косой чертой «/», так пишут имя папки, а не файла");

    FileDescriptor fd(openForWriting(path));
    if (!fd.isOpen()) throw resultNotCreatable(path, openFailureReason(errno));
    if (::fstat(fd.get(), &status) != 0) throw resultNotCreatable(path, systemErrorText(errno));
    if (source.isSameFileAs(status)) throw resultAlreadyOpen(path);
    if (!S_ISREG(status.st_mode)) throw resultNotCreatable(path, notARegularFile(status.st_mode));
    const int flags = ::fcntl(fd.get(), F_GETFL);
    if (flags == -1 || ::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK) == -1)
        throw resultNotCreatable(path, systemErrorText(errno));

    // A second run with the same result would splice its lines into ours.
    // File systems without locks (some network ones) go on unlocked.
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK)
        throw resultNotCreatable(path, "файл занят другой программой");

    FileDescriptor pending = openAnonymousFile(folderOf(path));
    if (!pending.isOpen())
        throw resultNotCreatable(path, "не создаётся временный файл для строк: " + systemErrorText(errno));

    identityReliable_ = identityIsReliable(fd.get()) && identityIsReliable(source.descriptor());
    existedBefore_ = existed;
    written_ = 0;
    fd_ = std::move(fd);
    pending_ = std::move(pending);
}

void ResultFile::writeAll(const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t written = ::write(pending_.get(), data, size);
        if (written > 0) {
            data += written;
            size -= static_cast<std::size_t>(written);
            written_ += static_cast<std::uint64_t>(written);
            continue;
        }
        if (written < 0 && errno == EINTR) continue;
        throw writeFailed(path_, systemErrorText(written < 0 ? errno : ENOSPC));
    }
}

void ResultFile::commit() {
    if (!identityReliable_ && existedBefore_ && holdSameBytes(source_->descriptor(), fd_.get()))
        throw resultSameOrExactCopy(path_);

    // A failure may have cut the last line short (a failed write, or a read
    // error in a long line that was streaming): only whole lines go in.
    const std::uint64_t size = wholeLinesEnd(pending_.get(), written_);
    std::uint64_t wholeLinesMoved = 0;
    if (const int error = moveBytes(pending_.get(), fd_.get(), size, wholeLinesMoved); error != 0) {
        // Keep what fitted, up to its last whole line, and say so.
        (void)::ftruncate(fd_.get(), static_cast<off_t>(wholeLinesMoved));
        (void)::fsync(fd_.get());
        throw writeFailed(path_, systemErrorText(error));
    }
    // Written over the old bytes in place, so a full disk has a chance; the
    // old file's tail goes last.
    if (::ftruncate(fd_.get(), static_cast<off_t>(size)) != 0) throw writeFailed(path_, systemErrorText(errno));
    // On the disk, not only in the cache, before anyone is told it is done.
    if (::fsync(fd_.get()) != 0) throw writeFailed(path_, systemErrorText(errno));
    pending_.closeQuietly();
}

void ResultFile::close() {
    pending_.closeQuietly();
    if (const int error = fd_.close(); error != 0) throw writeFailed(path_, systemErrorText(error));
}

void ResultFile::closeQuietly() noexcept {
    pending_.closeQuietly();
    fd_.closeQuietly();
}

}  // namespace removal
