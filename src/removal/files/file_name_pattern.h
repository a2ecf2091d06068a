#pragma once

#include <filesystem>

namespace removal {

// A result name may hold the wildcards * and ? in its last part, the file's
// own name; everything else, [ and ] included and the folders above it, is
// taken literally.
bool nameHoldsWildcard(const std::filesystem::path& path);

// Whether the name part ends in a space or a dot ("." and ".." aside, which
// name folders), and whether it is nothing but spaces.
bool nameEndsWithSpaceOrDot(const std::filesystem::path& path);
bool nameIsSpacesOnly(const std::filesystem::path& path);

// True when the path names an ordinary file (links followed): not a folder,
// a device or a pipe, and not hidden or a system file where the system marks
// files so.
bool isOrdinaryFile(const std::filesystem::path& path);

// True when an ordinary file in the folder of `path` has a
// name that matches the file-name part of `path` as a pattern. Stops at the
// first such file; reads one folder, never a tree.
bool patternMatchesRegularFile(const std::filesystem::path& path);

}  // namespace removal
