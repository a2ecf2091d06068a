#include "support/skip_report.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace testing_support {

namespace {

std::string oneLine(std::string_view text) {
    std::string line(text);
    for (char& c : line) {
        if (c == '\n' || c == '\r' || c == '\t') c = ' ';
    }
    return line;
}

std::string baseName(std::string_view path) {
    const auto slash = path.find_last_of("/\\");
    std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    if (name.size() > 4 && name.substr(name.size() - 4) == ".exe") name.remove_suffix(4);
    return std::string(name);
}

}  // namespace

void recordSkip(std::string_view program, std::string_view testCase, std::string_view reason) {
    const char* logPath = std::getenv("DUPLICATES_SKIP_LOG");
    if (logPath == nullptr || *logPath == '\0') return;
    const char* label = std::getenv("DUPLICATES_SKIP_LABEL");
    const std::string line = (label != nullptr && *label != '\0' ? std::string(label) : baseName(program)) + '\t' +
                             oneLine(testCase) + '\t' + oneLine(reason) + '\n';
    std::string path = logPath;
#ifdef _WIN32
    // Under Wine the test command names the file as Linux does; Wine shows
    // Linux's root as drive Z.
    if (path.front() == '/') path = "Z:" + path;
#endif
    // Appended whole: suites run side by side write to the same file.
    if (std::FILE* log = std::fopen(path.c_str(), "ab")) {
        std::fwrite(line.data(), 1, line.size(), log);
        std::fclose(log);
    }
}

}  // namespace testing_support
