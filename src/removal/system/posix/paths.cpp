// Paths: POSIX.

#include <string>

#include "removal/system/posix/retry.h"
#include "removal/system/system.h"

namespace removal::system {

// Paths are bytes here: the window's UTF-8 goes through as it is.
std::filesystem::path pathFromUtf8(std::string_view text) { return std::filesystem::path(std::string(text)); }

std::string displayName(const std::filesystem::path& path) { return path.native(); }

std::filesystem::path currentFolder() {
    std::error_code error;
    std::filesystem::path folder = std::filesystem::current_path(error);
    return error ? std::filesystem::path() : folder;
}

}  // namespace removal::system
