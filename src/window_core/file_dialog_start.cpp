#include "window_core/file_dialog_start.h"

#include <cctype>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <system_error>
#include <thread>

#include "removal/system/system.h"

namespace window_core {

namespace {

bool endsWithTxt(const std::string& text) {
    if (text.size() < 4) return false;
    std::string end = text.substr(text.size() - 4);
    for (char& letter : end) letter = static_cast<char>(std::tolower(static_cast<unsigned char>(letter)));
    return end == ".txt";
}

// One look asked for: a folder, and the file in it (or the folder again).
struct Asked {
    std::filesystem::path folder;
    std::filesystem::path file;
};

// The answers of the looks, shared with their threads, which may outlive
// the wait.
struct Answers {
    std::mutex mutex;
    std::condition_variable came;
    std::vector<std::optional<bool>> answers;
};

// The answer of `look` at each of `asked`, all looked at at once, each on a
// thread of its own; none where no answer came within `patience` (or no
// thread could be had for it).
std::vector<std::optional<bool>> answersInTime(const FolderLook& look, const std::vector<Asked>& asked,
                                               std::chrono::milliseconds patience) {
    const auto deadline = std::chrono::steady_clock::now() + patience;
    std::vector<std::optional<bool>> none(asked.size());
    std::shared_ptr<Answers> shared;
    try {
        shared = std::make_shared<Answers>();
        shared->answers.resize(asked.size());
    } catch (const std::bad_alloc&) {
        return none;
    }
    std::vector<bool> started(asked.size(), false);
    for (std::size_t index = 0; index < asked.size(); ++index) {
        try {
            std::thread([shared, look, one = asked[index], index] {
                bool there = false;
                try {
                    there = look(one.folder, one.file);
                } catch (...) {}
                const std::lock_guard lock(shared->mutex);
                shared->answers[index] = there;
                shared->came.notify_all();
            }).detach();
            started[index] = true;
        } catch (const std::system_error&) {
            // no thread to spare: not looked at
        } catch (const std::bad_alloc&) {}
    }
    std::unique_lock lock(shared->mutex);
    shared->came.wait_until(lock, deadline, [&] {
        for (std::size_t index = 0; index < asked.size(); ++index)
            if (started[index] && !shared->answers[index].has_value()) return false;
        return true;
    });
    return shared->answers;
}

}  // namespace

bool folderIsThere(const std::filesystem::path& folder, const std::filesystem::path& file) {
    std::error_code error;
    if (!std::filesystem::is_directory(folder, error)) return false;
    static_cast<void>(std::filesystem::exists(file, error));
    return true;
}

FileDialogStart fileDialogStart(const std::string& fieldPath, const std::vector<std::filesystem::path>& remembered,
                                const FolderLook& look, std::chrono::milliseconds patience) {
    FileDialogStart start;
    start.folder = removal::system::currentFolder();
    start.textFilesFirst = fieldPath.empty() || endsWithTxt(fieldPath);
    // Only the names are worked out here, on the window's thread.
    std::filesystem::path typed;
    std::vector<Asked> asked;
    asked.reserve(remembered.size() + 1);
    for (const std::filesystem::path& folder : remembered) asked.push_back({folder, folder});
    if (!fieldPath.empty()) {
        typed = start.folder / removal::system::pathFromUtf8(fieldPath);
        if (!typed.parent_path().empty()) asked.push_back({typed.parent_path(), typed});
    }
    if (asked.empty()) return start;
    const std::vector<std::optional<bool>> answers = answersInTime(look, asked, patience);
    for (std::size_t index = 0; index < remembered.size(); ++index)
        if (!answers[index].has_value()) start.silentFolders.push_back(remembered[index]);
    if (asked.size() > remembered.size() && answers.back().value_or(false)) {
        start.folder = typed.parent_path();
        start.selectedName = typed.filename();
    }
    return start;
}

}  // namespace window_core
