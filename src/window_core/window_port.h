#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "removal/removal_command.h"
#include "window_core/progress_watcher.h"

namespace window_core {

// The overwrite check box's three states. A click gives clear or checked;
// greyed is only ever set by the program.
enum class BoxState { Clear, Checked, Greyed };

// The state a click on the box leaves: checked and clear take turns, and a
// greyed box becomes checked.
constexpr BoxState clickedBoxState(BoxState before) {
    return before == BoxState::Checked ? BoxState::Clear : BoxState::Checked;
}

// Where the file dialog of a path field opens.
struct FileDialogStart {
    std::filesystem::path folder;
    std::filesystem::path selectedName;  // empty: none selected
    bool textFilesFirst = true;          // the text files' filter selected, else all files
    // Folders the dialog remembers from earlier openings that didn't answer
    // in time: left out of this opening.
    std::vector<std::filesystem::path> silentFolders;
};

// What a window does for its presenter: it draws and forwards events, and
// decides nothing. Texts are UTF-8. Everything is called on the window's
// thread but wakeWindowsThread().
class WindowPort {
public:
    // The fields and the box as they stand. A field's path is its text, or
    // the system's bytes behind it where the window keeps them (a name that
    // isn't UTF-8, dropped or chosen).
    virtual std::string fieldPath(removal::PathRole role) const = 0;
    virtual std::string fieldCaption(removal::PathRole role) const = 0;
    virtual BoxState boxState() const = 0;

    // Modal messages with the application's title.
    virtual void showInfo(const std::string& text) = 0;
    virtual bool askYesNo(const std::string& question) = 0;  // true for Да
    virtual void showFailure(const std::string& report) = 0;

    // The wait cursor over the whole program (true) or the ordinary one.
    virtual void showWaitCursor(bool wait) = 0;

    // The progress dialog: it comes up in front of the window, showing
    // `reading`; the window keeps the wait cursor while the dialog shows the
    // ordinary one. `waitsOn`: the folder a file step waits on, empty for the
    // long part. Its Отмена, Escape and close go to Presenter::stopAsked.
    virtual void openProgress(const std::string& sourceName, const std::string& waitsOn,
                              const ProgressReading& reading) = 0;
    virtual void showProgress(const ProgressReading& reading) = 0;
    // The dialog says the run is stopping, its button off.
    virtual void showStopping() = 0;
    virtual void closeProgress() = 0;

    // The folders the file dialog remembers from earlier openings (its last
    // folder, history, places), which it would look at as it opens.
    virtual std::vector<std::filesystem::path> rememberedFolders() const = 0;
    // The file dialog of a path field; a choice replaces the field's text.
    virtual void chooseFile(removal::PathRole role, const FileDialogStart& start) = 0;

    // Goes on handling the window's events, the window taking no input but
    // to its frame, calling `look` every `lookEvery`, until `finished()` is
    // true. Goes on past a request to quit the program, which is passed on
    // afterwards: nothing ends in the middle of a write.
    virtual void waitForRun(std::chrono::milliseconds lookEvery, const std::function<void()>& look,
                            const std::function<bool()>& finished) = 0;
    // From any thread: has waitForRun look at `finished` now.
    virtual void wakeWindowsThread() = 0;

    // The window closes; the program ends with it.
    virtual void closeWindow() = 0;
    // The program ends with status 1 after the failure report.
    virtual void endAfterFailure() = 0;
    // The program ends at once, around a thread that waits on a folder.
    virtual void endAtOnce() = 0;

protected:
    ~WindowPort() = default;
};

}  // namespace window_core
