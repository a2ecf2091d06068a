#include "window_win32/path_chooser.h"

#include <commdlg.h>

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>

#include "window_core/dialog_texts.h"
#include "window_win32/text.h"

namespace window_win32 {

namespace {

std::wstring fieldText(HWND field) {
    std::wstring text(static_cast<std::size_t>(::GetWindowTextLengthW(field)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(::GetWindowTextW(field, text.data(), static_cast<int>(text.size()))));
    return text;
}

// The folder of the field's path, a relative one taken in the working
// folder; nothing when that folder isn't there.
std::filesystem::path typedFolder(const std::wstring& text) {
    if (text.empty()) return {};
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::absolute(std::filesystem::path(text), error).parent_path();
    return !error && std::filesystem::is_directory(folder, error) ? folder : std::filesystem::path();
}

bool endsWithTxt(const std::wstring& text) {
    return text.size() >= 4 &&
           ::CompareStringOrdinal(text.c_str() + text.size() - 4, 4, L".txt", 4, TRUE) == CSTR_EQUAL;
}

}  // namespace

void replaceFieldText(HWND field, const std::wstring& text) {
    ::SendMessageW(field, EM_SETSEL, 0, -1);
    ::SendMessageW(field, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(text.c_str()));
}

void choosePath(HWND field, PathRole role) {
    const bool source = role == PathRole::Source;
    const std::wstring text = fieldText(field);
    const std::filesystem::path typed = typedFolder(text);
    std::error_code error;
    const std::wstring folder = typed.empty() ? std::filesystem::current_path(error).wstring() : typed.wstring();
    // Room for a long path; the field's own name, selected, to keep or to type over.
    std::vector<wchar_t> chosen(32768, L'\0');
    if (!typed.empty()) {
        const std::wstring name = std::filesystem::path(text).filename().wstring();
        if (name.size() < chosen.size()) std::copy(name.begin(), name.end(), chosen.begin());
    }

    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = ::GetAncestor(field, GA_ROOT);
    dialog.lpstrFile = chosen.data();
    dialog.nMaxFile = static_cast<DWORD>(chosen.size());
    dialog.lpstrInitialDir = folder.c_str();
    const std::wstring title = widen(source ? window_core::chooseSourceTitle : window_core::chooseResultTitle);
    dialog.lpstrTitle = title.c_str();
    // Text files, or all files; a name that isn't .txt shows with all files.
    dialog.lpstrFilter = L"Текстовые файлы (*.txt)\0*.txt\0Все файлы (*.*)\0*.*\0";
    dialog.nFilterIndex = text.empty() || endsWithTxt(text) ? 1 : 2;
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
