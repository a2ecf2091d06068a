#include "window_win32/path_field.h"

#include <commctrl.h>
#include <shellapi.h>
#include <shlwapi.h>

#include "window_win32/path_chooser.h"
#include "texts/window_texts.h"
#include "window_win32/text.h"

namespace window_win32 {

namespace {

enum MenuCommand : UINT { Undo = 1, Cut, Copy, Paste, Delete, SelectAll, ChooseFile };

std::wstring droppedPath(HDROP drop) {
    const UINT length = ::DragQueryFileW(drop, 0, nullptr, 0);
    std::wstring path(length + 1, L'\0');
    ::DragQueryFileW(drop, 0, path.data(), length + 1);
    path.resize(length);
    return path;
}

// The text box's own menu, as Windows shows it, and the one entry after it.
// Windows can't add to that menu, so it is made anew here.
void showContextMenu(HWND field, const std::function<void()>& chooseFile, LPARAM where) {
    DWORD selectionStart = 0, selectionEnd = 0;
    ::SendMessageW(field, EM_GETSEL, reinterpret_cast<WPARAM>(&selectionStart), reinterpret_cast<LPARAM>(&selectionEnd));
    const bool selection = selectionStart != selectionEnd;
    const auto length = static_cast<DWORD>(::GetWindowTextLengthW(field));
    const bool readOnly = (::GetWindowLongW(field, GWL_STYLE) & ES_READONLY) != 0;
    const auto state = [](bool enabled) { return static_cast<UINT>(MF_STRING | (enabled ? MF_ENABLED : MF_GRAYED)); };

    const HMENU menu = ::CreatePopupMenu();
    ::AppendMenuW(menu, state(::SendMessageW(field, EM_CANUNDO, 0, 0) != 0 && !readOnly), Undo,
                  widen(texts::undoEntry).c_str());
    ::AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    ::AppendMenuW(menu, state(selection && !readOnly), Cut, widen(texts::cutEntry).c_str());
    ::AppendMenuW(menu, state(selection), Copy, widen(texts::copyEntry).c_str());
    ::AppendMenuW(menu, state(::IsClipboardFormatAvailable(CF_UNICODETEXT) && !readOnly), Paste,
                  widen(texts::pasteEntry).c_str());
    ::AppendMenuW(menu, state(selection && !readOnly), Delete, widen(texts::deleteEntry).c_str());
    ::AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    ::AppendMenuW(menu, state(length > 0 && !(selectionStart == 0 && selectionEnd == length)), SelectAll,
                  widen(texts::selectAllEntry).c_str());
    ::AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    ::AppendMenuW(menu, state(!readOnly), ChooseFile, (widen(texts::chooseFileEntry) + L"\tCtrl+O").c_str());

    POINT at{static_cast<short>(LOWORD(where)), static_cast<short>(HIWORD(where))};
    if (where == -1) {  // from the keyboard: below the box's left end
        RECT box{};
        ::GetWindowRect(field, &box);
        at = {box.left, box.bottom};
    }
    ::SetFocus(field);
    const UINT command = static_cast<UINT>(
        ::TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_NONOTIFY, at.x, at.y, 0, field, nullptr));
    ::DestroyMenu(menu);
    // The menu is gone before anything it asked for happens.
    switch (command) {
    case Undo: ::SendMessageW(field, WM_UNDO, 0, 0); break;
    case Cut: ::SendMessageW(field, WM_CUT, 0, 0); break;
    case Copy: ::SendMessageW(field, WM_COPY, 0, 0); break;
    case Paste: ::SendMessageW(field, WM_PASTE, 0, 0); break;
    case Delete: ::SendMessageW(field, WM_CLEAR, 0, 0); break;
    case SelectAll: ::SendMessageW(field, EM_SETSEL, 0, -1); break;
    case ChooseFile: chooseFile(); break;
    default: break;
    }
}

LRESULT CALLBACK pathFieldProc(HWND field, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                               DWORD_PTR chooseData) {
    const auto& chooseFile = *reinterpret_cast<const std::function<void()>*>(chooseData);
    switch (message) {
    case WM_DROPFILES: {
        const auto drop = reinterpret_cast<HDROP>(wParam);
        // The first of several files; a folder's own path.
        std::wstring path;
        if (::DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0) > 0) path = droppedPath(drop);
        ::DragFinish(drop);
        if (!path.empty()) replaceFieldText(field, path);
        return 0;
    }
    case WM_CONTEXTMENU: showContextMenu(field, chooseFile, lParam); return 0;
    case WM_KEYDOWN:
        // Ctrl+O in this field only: each field chooses for itself.
        if (wParam == 'O' && (::GetKeyState(VK_CONTROL) & 0x8000) != 0 && (::GetKeyState(VK_MENU) & 0x8000) == 0) {
            chooseFile();
            return 0;
        }
        break;
    case WM_CHAR:
        if (wParam == 0x0F) return 0;  // Ctrl+O's character: no beep
        break;
    case WM_NCDESTROY:
        ::RemoveWindowSubclass(field, pathFieldProc, id);
        break;
    default:
        break;
    }
    return ::DefSubclassProc(field, message, wParam, lParam);
}

}  // namespace

void installPathField(HWND field, const std::function<void()>& chooseFile) {
    ::SetWindowSubclass(field, pathFieldProc, 1, reinterpret_cast<DWORD_PTR>(&chooseFile));
    ::DragAcceptFiles(field, TRUE);
    // Names of files and folders, relative to the working folder or absolute,
    // offered as they are typed. Without COM there is no completion, and the
    // field works on.
    ::SHAutoComplete(field, SHACF_FILESYSTEM | SHACF_AUTOSUGGEST_FORCE_ON | SHACF_AUTOAPPEND_FORCE_OFF);
}

}  // namespace window_win32
