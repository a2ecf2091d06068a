#include "removal/files/file_name_pattern.h"

#include "removal/system/system.h"

namespace removal {

namespace {

using Text = std::filesystem::path::string_type;
using Char = Text::value_type;

constexpr Char star = '*';
constexpr Char question = '?';

// The name part of the text as typed: after the last separator.
Text namePart(const std::filesystem::path& path) { return path.filename().native(); }

std::filesystem::path folderPart(const std::filesystem::path& path) {
    const std::filesystem::path folder = path.parent_path();
    return folder.empty() ? std::filesystem::path(".") : folder;
}

// Whether `name` matches `pattern`, in which * stands for any run of
// characters and ? for any one; every other character, [ and ] included,
// only for itself. Backtracks to the last star only: linear in practice.
bool wildcardMatches(const Text& pattern, const Text& name) {
    std::size_t p = 0;
    std::size_t n = 0;
    std::size_t starAt = Text::npos;
    std::size_t resumeAt = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == question || pattern[p] == name[n])) {
            ++p;
            ++n;
        } else if (p < pattern.size() && pattern[p] == star) {
            starAt = p++;
            resumeAt = n;
        } else if (starAt != Text::npos) {
            p = starAt + 1;
            n = ++resumeAt;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == star) ++p;
    return p == pattern.size();
}

}  // namespace

bool nameHoldsWildcard(const std::filesystem::path& path) {
    const Text name = namePart(path);
    return name.find(star) != Text::npos || name.find(question) != Text::npos;
}

bool nameEndsWithSpaceOrDot(const std::filesystem::path& path) {
    const Text name = namePart(path);
    if (name.empty() || name == Text(1, '.') || name == Text(2, '.')) return false;
    return name.back() == ' ' || name.back() == '.';
}

bool nameIsSpacesOnly(const std::filesystem::path& path) {
    const Text name = namePart(path);
    return !name.empty() && name.find_first_not_of(' ') == Text::npos;
}

bool isOrdinaryFile(const std::filesystem::path& path) {
    system::FileStatus status;
    return !system::current().statusOf(path, status) && status.kind == system::FileKind::Regular &&
           !status.hiddenOrSystem;
}

bool patternMatchesRegularFile(const std::filesystem::path& path) {
    const std::filesystem::path folder = folderPart(path);
    const Text pattern = namePart(path);
    const Text comparablePattern = system::comparableName(pattern);
    bool found = false;
    // A folder that can't be read shows no match, so no question is asked:
    // a name with a wildcard is refused as a result either way.
    static_cast<void>(system::current().forEachName(folder, [&](const std::filesystem::path& name) {
        if (wildcardMatches(comparablePattern, system::comparableName(name.native())) && isOrdinaryFile(folder / name))
            found = true;
        return !found;
    }));
    return found;
}

}  // namespace removal
