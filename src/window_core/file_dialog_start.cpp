#include "window_core/file_dialog_start.h"

#include <cctype>
#include <future>
#include <memory>
#include <new>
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

// The answer of `look`, or false when none comes within `patience`.
bool answersInTime(const FolderLook& look, const std::filesystem::path& folder, const std::filesystem::path& file,
                   std::chrono::milliseconds patience) {
    auto answer = std::make_shared<std::promise<bool>>();
    std::future<bool> answered = answer->get_future();
    try {
        std::thread([answer, look, folder, file] {
            bool there = false;
            try {
                there = look(folder, file);
            } catch (...) {}
            answer->set_value(there);
        }).detach();
    } catch (const std::system_error&) {
        return false;  // no thread to spare: not looked at
    } catch (const std::bad_alloc&) {
        return false;
    }
    if (answered.wait_for(patience) != std::future_status::ready) return false;
    return answered.get();
}

}  // namespace

bool folderIsThere(const std::filesystem::path& folder, const std::filesystem::path& file) {
    std::error_code error;
    if (!std::filesystem::is_directory(folder, error)) return false;
    static_cast<void>(std::filesystem::exists(file, error));
    return true;
}

FileDialogStart fileDialogStart(const std::string& fieldPath, const FolderLook& look,
                                std::chrono::milliseconds patience) {
    FileDialogStart start;
    start.folder = removal::system::currentFolder();
    start.textFilesFirst = fieldPath.empty() || endsWithTxt(fieldPath);
    if (fieldPath.empty()) return start;
    // Only the names are worked out here, on the window's thread.
    const std::filesystem::path typed = start.folder / removal::system::pathFromUtf8(fieldPath);
    const std::filesystem::path folder = typed.parent_path();
    if (folder.empty() || !answersInTime(look, folder, typed, patience)) return start;
    start.folder = folder;
    start.selectedName = typed.filename();
    return start;
}

}  // namespace window_core
