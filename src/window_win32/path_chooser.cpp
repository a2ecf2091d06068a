#include "window_win32/path_chooser.h"

#include <commdlg.h>

#include <algorithm>
#include <vector>

#include "texts/dialog_texts.h"
#include "window_win32/text.h"
#include "texts/window_texts.h"

namespace window_win32 {

void replaceFieldText(HWND field, const std::wstring& text) {
    ::SendMessageW(field, EM_SETSEL, 0, -1);
    ::SendMessageW(field, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(text.c_str()));
}

void openFileDialog(HWND field, removal::PathRole role, const window_core::FileDialogStart& start) {
    const bool source = role == removal::PathRole::Source;
    const std::wstring folder = start.folder.wstring();
    // Room for a long path; the field's own name, selected, to keep or to type over.
    std::vector<wchar_t> chosen(32768, L'\0');
    const std::wstring name = start.selectedName.wstring();
    if (name.size() < chosen.size()) std::copy(name.begin(), name.end(), chosen.begin());

    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = ::GetAncestor(field, GA_ROOT);
    dialog.lpstrFile = chosen.data();
    dialog.nMaxFile = static_cast<DWORD>(chosen.size());
    dialog.lpstrInitialDir = folder.c_str();
    const std::wstring title = widen(source ? texts::chooseSourceTitle : texts::chooseResultTitle);
    dialog.lpstrTitle = title.c_str();
    // Text files, or all files; a name that isn't .txt shows with all files.
    // Each filter's name and pattern, each ended by a null; the list by another.
    const std::wstring filter = widen(texts::textFilesFilter) + std::wstring(L"\0*.txt\0", 7) +
                                widen(texts::allFilesFilter) + std::wstring(L" (*.*)\0*.*\0\0", 12);
    dialog.lpstrFilter = filter.c_str();
    dialog.nFilterIndex = start.textFilesFirst ? 1 : 2;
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
