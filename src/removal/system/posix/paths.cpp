// Paths: POSIX.

#include <cerrno>
#include <string>

#include "removal/system/posix/retry.h"
#include "removal/system/system.h"

namespace removal::system {

// Paths are bytes here: the window's UTF-8 goes through as it is.
std::filesystem::path pathFromUtf8(std::string_view text) { return std::filesystem::path(std::string(text)); }

std::string displayName(const std::filesystem::path& path) { return path.native(); }

Error finalTarget(const std::filesystem::path& path, std::filesystem::path& target) {
    target = path;
    // As many links as the kernel follows before it calls it a loop.
    for (int hops = 0; hops < 40; ++hops) {
        std::error_code error;
        if (!std::filesystem::is_symlink(std::filesystem::symlink_status(target, error))) return {};
        const std::filesystem::path next = std::filesystem::read_symlink(target, error);
        if (error) return posix::errorFrom(error.value());
        target = next.is_absolute() ? next : target.parent_path() / next;
    }
    return posix::errorFrom(ELOOP);
}

// Letter case makes names differ here.
std::string comparableName(const std::string& name) { return name; }

std::filesystem::path currentFolder() {
    std::error_code error;
    std::filesystem::path folder = std::filesystem::current_path(error);
    return error ? std::filesystem::path() : folder;
}

}  // namespace removal::system
