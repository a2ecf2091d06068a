#pragma once

#include <filesystem>

namespace removal {

// A result name may hold the wildcards * and ? in its last part, the file's
// own name; everything else, [ and ] included and the folders above it, is
// taken literally.
bool nameHoldsWildcard(const std::filesystem::path& path);

// True when a regular file (links followed) in the folder of `path` has a
// name that matches the file-name part of `path` as a pattern. Stops at the
// first such file; reads one folder, never a tree.
bool patternMatchesRegularFile(const std::filesystem::path& path);

}  // namespace removal
