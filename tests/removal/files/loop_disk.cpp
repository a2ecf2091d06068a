/*
 * Mounts a small file system for a test, either tmpfs directly or a loop image made with truncate
 * and mkfs, and records in whyNot_ the first step that failed. The destructor unmounts it and
 * removes the image. freeBytes asks statvfs, while room measures by writing a probe file as the
 * given user. fillLeaving uses both to preallocate a filler file until about the wanted room is
 * left.
 */
#include "loop_disk.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include "child_run.h"

namespace removal_tests {

LoopDisk::LoopDisk(const std::filesystem::path& workFolder, const std::string& kind, unsigned megabytes)
    : kind_(kind), image_(workFolder / (kind + ".img")), mountPoint_(workFolder / kind) {
    if (::geteuid() != 0) {
        whyNot_ = "mounting needs root";
        return;
    }
    std::filesystem::create_directories(mountPoint_);
    const std::string size = std::to_string(megabytes) + "M";
    if (kind == "tmpfs") {
        if (!shell("mount -t tmpfs -o size=" + size + " tmpfs " + mountPoint_.string())) {
            whyNot_ = "no tmpfs mount possible here";
            return;
        }
    } else {
        if (!shell("command -v mkfs." + kind)) {
            whyNot_ = "mkfs." + kind + " is missing (tools/packages: core_test_packages)";
            return;
        }
        if (!shell("truncate -s " + size + " " + image_.string()) ||
            !shell("mkfs." + kind + " -q " + (kind == "ext4" ? std::string("-F ") : std::string("-f ")) +
                   image_.string())) {
            whyNot_ = "mkfs." + kind + " failed";
            return;
        }
        if (!shell("mount -o loop " + image_.string() + " " + mountPoint_.string())) {
            whyNot_ = "no loop mount possible here";
            return;
        }
    }
    // Set only after a successful mount, so the destructor never unmounts what was not mounted;
    // mode 01777 lets an ordinary user write there.
    mounted_ = true;
    ::chmod(mountPoint_.c_str(), 01777);
}

LoopDisk::~LoopDisk() {
    if (mounted_) shell("umount " + mountPoint_.string());
    std::error_code ignored;
    // Runs whether or not a mount happened; for tmpfs no image exists and the error is ignored.
    std::filesystem::remove(image_, ignored);
}

std::uint64_t LoopDisk::freeBytes(bool asRoot) const {
    ::sync();
    struct statvfs info {};
    if (::statvfs(mountPoint_.c_str(), &info) != 0) return 0;
    // Only ext4 keeps blocks for root that statvfs tells apart.
    const bool reserved = asRoot && kind_ == "ext4";
    // f_bfree counts root's reserved blocks, f_bavail does not; both are in f_frsize units.
    return static_cast<std::uint64_t>(reserved ? info.f_bfree : info.f_bavail) * info.f_frsize;
}

void LoopDisk::fillLeaving(std::uint64_t leave, const std::string& user) {
    const std::filesystem::path filler = mountPoint_ / "filler";
    const int fd = ::open(filler.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return;
    // In halves of what is left over: the file system's own bookkeeping
    // takes room too, and a single request for all of it would fail whole.
    off_t filled = 0;
    for (int step = 0; step < 40; ++step) {
        const std::uint64_t now = freeBytes(user.empty());
        if (now <= leave + 64 * 1024) break;
        // With 10 MiB free and leave of 1 MiB: 4.5 MiB plus 32 KiB. The loop stops within 64 KiB
        // of leave, on a failed allocation, or after 40 steps.
        const auto more = static_cast<off_t>((now - leave) / 2 + 32 * 1024);
        if (::posix_fallocate(fd, filled, more) != 0) break;
        filled += more;
        ::fsync(fd);
    }
    // Give back what hidden reserves took beyond that.
    const std::uint64_t left = room(user);
    if (left < leave) {
        const auto shortBy = static_cast<off_t>(leave - left);
        (void)::ftruncate(fd, filled > shortBy ? filled - shortBy : 0);
        ::fsync(fd);
    }
    ::close(fd);
}

std::uint64_t LoopDisk::room(const std::string& user) const {
    const std::filesystem::path probe = mountPoint_ / "probe";
    const std::string as = user.empty() ? std::string() : "runuser -u " + user + " -- ";
    // head caps the probe at 256 MiB, so room reports at most that.
    shell(as + "sh -c 'head -c 256M /dev/zero > " + probe.string() + "'");
    std::error_code error;
    const std::uint64_t size = std::filesystem::file_size(probe, error);
    std::filesystem::remove(probe, error);
    ::sync();
    return error ? 0 : size;
}

}  // namespace removal_tests
