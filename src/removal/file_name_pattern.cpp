#include "removal/file_name_pattern.h"

#include <dirent.h>
#include <fnmatch.h>
#include <memory>
#include <string>
#include <sys/stat.h>

namespace removal {

namespace {

// The name part of the text as typed: after the last slash.
std::string namePart(const std::string& text) {
    const std::size_t slash = text.rfind('/');
    return slash == std::string::npos ? text : text.substr(slash + 1);
}

std::string folderPart(const std::string& text) {
    const std::size_t slash = text.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return text.substr(0, slash);
}

// fnmatch's own pattern for the name, with every special character but * and
// ? escaped, so that [a] or a backslash match only themselves.
std::string fnmatchPattern(const std::string& name) {
    std::string pattern;
    pattern.reserve(name.size() * 2);
    for (const char c : name) {
        if (c == '[' || c == ']' || c == '\\') pattern += '\\';
        pattern += c;
    }
    return pattern;
}

bool isRegularFile(const std::string& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

}  // namespace

bool nameHoldsWildcard(const std::filesystem::path& path) {
    return namePart(path.native()).find_first_of("*?") != std::string::npos;
}

bool patternMatchesRegularFile(const std::filesystem::path& path) {
    const std::string& text = path.native();
    const std::string folder = folderPart(text);
    const std::string pattern = fnmatchPattern(namePart(text));
    const std::unique_ptr<DIR, int (*)(DIR*)> entries(::opendir(folder.c_str()), ::closedir);
    if (!entries) return false;
    const std::string prefix = folder == "/" ? "/" : folder + "/";
    while (const dirent* entry = ::readdir(entries.get())) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        // No FNM_PERIOD: a dot file counts, as it does when named in full.
        if (::fnmatch(pattern.c_str(), name.c_str(), 0) != 0) continue;
        if (entry->d_type == DT_DIR) continue;
        if (isRegularFile(prefix + name)) return true;
    }
    return false;
}

}  // namespace removal
