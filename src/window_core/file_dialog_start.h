#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "window_core/window_port.h"

namespace window_core {

// Whether the folder of a typed path is there; it looks at the file too, as
// the file dialog will when it selects it. Either may hang on a share that
// stopped answering.
using FolderLook = std::function<bool(const std::filesystem::path& folder, const std::filesystem::path& file)>;
bool folderIsThere(const std::filesystem::path& folder, const std::filesystem::path& file);

// How long the window waits for a typed path's folder (and the folders the
// dialog remembers) to answer before the dialog opens without them: a local
// disk answers at once, a share that stopped answering never does.
inline constexpr std::chrono::milliseconds patienceWithTheTypedFolder{500};

// Where the file dialog of a field holding `fieldPath` opens: in the folder
// of its path (a relative one taken in the working folder), its name
// selected; where that folder isn't there or doesn't answer within
// `patience`, in the working folder. The look runs on a thread of its own,
// left to its call when it hangs, so the window's thread never waits longer.
// A name that isn't .txt shows with all files. Each of the `remembered`
// folders is looked at alongside, within the same patience; those that give
// no answer by then (whether or not they are there) are `silentFolders`.
FileDialogStart fileDialogStart(const std::string& fieldPath, const std::vector<std::filesystem::path>& remembered,
                                const FolderLook& look, std::chrono::milliseconds patience);
inline FileDialogStart fileDialogStart(const std::string& fieldPath, const FolderLook& look,
                                       std::chrono::milliseconds patience) {
    return fileDialogStart(fieldPath, {}, look, patience);
}

}  // namespace window_core
