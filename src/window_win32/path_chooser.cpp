#include "window_win32/path_chooser.h"

#include <commdlg.h>

#include <filesystem>
#include <system_error>
#include <vector>

namespace window_win32 {

namespace {

std::wstring fieldText(HWND field) {
    std::wstring text(static_cast<std::size_t>(::GetWindowTextLengthW(field)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(::GetWindowTextW(field, text.data(), static_cast<int>(text.size()))));
    return text;
}

std::filesystem::path startingFolder(const std::wstring& text) {
    std::error_code error;
    const std::filesystem::path current = std::filesystem::current_path(error);
    if (text.empty()) return current;
    const std::filesystem::path folder = std::filesystem::absolute(std::filesystem::path(text), error).parent_path();
    return !error && std::filesystem::is_directory(folder, error) ? folder : current;
}

}  // namespace

void replaceFieldText(HWND field, const std::wstring& text) {
    ::SendMessageW(field, EM_SETSEL, 0, -1);
    ::SendMessageW(field, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(text.c_str()));
}

void choosePath(HWND field, PathRole role) {
    const bool source = role == PathRole::Source;
    const std::wstring folder = startingFolder(fieldText(field)).wstring();
    // Room for a long path.
    std::vector<wchar_t> chosen(32768, L'\0');

    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = ::GetAncestor(field, GA_ROOT);
    dialog.lpstrFile = chosen.data();
    dialog.nMaxFile = static_cast<DWORD>(chosen.size());
    dialog.lpstrInitialDir = folder.c_str();
    dialog.lpstrTitle = source ? L"Выбрать исходный файл" : L"Выбрать итоговый файл";
    // The working folder stays where it was: relative names are taken in it.
    // The result is not asked about here: the program asks, as ever.
    dialog.Flags = OFN_EXPLORER | OFN_NOCHANGEDIR | OFN_HIDEREADONLY | OFN_ENABLESIZING | OFN_PATHMUSTEXIST |
                   (source ? OFN_FILEMUSTEXIST : 0);
    const BOOL accepted = source ? ::GetOpenFileNameW(&dialog) : ::GetSaveFileNameW(&dialog);
    if (!accepted) return;
    replaceFieldText(field, chosen.data());
    ::SetFocus(field);
}

}  // namespace window_win32
