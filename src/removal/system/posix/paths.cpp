// Paths: POSIX.

#include <cerrno>
#include <cstdlib>
#include <string>

#include "removal/system/posix/retry.h"
#include "removal/system/platform_calls.h"

namespace removal::system {

// Paths are bytes here: the window's text goes through as it is (also bytes
// of a name that isn't UTF-8), but for "~/…", which names a file in the home
// folder, as a file dialog's location bar takes it.
std::filesystem::path pathFromUtf8(std::string_view text) {
    if (text.starts_with("~/")) {
        const char* home = std::getenv("HOME");
        if (home != nullptr && *home != '\0') return std::filesystem::path(home) / std::string(text.substr(2));
    }
    return std::filesystem::path(std::string(text));
}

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

// Any byte but the slash and NUL stays in a name.
bool namesMayEndInSpaceOrDot() noexcept { return true; }

// Letter case makes names differ here.
std::string comparableName(const std::string& name) { return name; }

std::filesystem::path currentFolder() {
    std::error_code error;
    std::filesystem::path folder = std::filesystem::current_path(error);
    return error ? std::filesystem::path() : folder;
}

}  // namespace removal::system
