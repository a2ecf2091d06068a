/*
 * Connects the window's port to the removal command. The session decides when a press runs the
 * command, and runCommand sets up a wait cursor that the message boxes pause and long runs share.
 * Each file step and the long part go through runOffTheWindowsThread. It registers a LongRun in
 * the session, so a stop or a close can reach it, and it reports a stop as false. File dialogs get
 * their starting folder from fileDialogStart, with the current look and patience.
 */
#include "window_core/presenter.h"

#include <filesystem>

#include "texts/failure_texts.h"
#include "window_core/current_run.h"
#include "window_core/long_run.h"

namespace window_core {

namespace {

// The source as typed, its folder left out: the progress dialog is narrow.
// The system's own separators count, and only they.
std::string withoutFolder(const std::string& typed) {
    // Where the separator is '/', a backslash stays part of the name: "a\b.txt" is kept whole,
    // while on Windows it gives "b.txt".
    const char* separators = std::filesystem::path::preferred_separator == '/' ? "/" : "/\\";
    const std::size_t last = typed.find_last_of(separators);
    return last == std::string::npos ? typed : typed.substr(last + 1);
}

// Sets a slot for as long as it lives, and clears it on every way out.
class ShownWhileAlive {
public:
    ShownWhileAlive(WaitCursor*& slot, WaitCursor& cursor) : slot_(slot) { slot_ = &cursor; }
    ~ShownWhileAlive() { slot_ = nullptr; }
    ShownWhileAlive(const ShownWhileAlive&) = delete;
    ShownWhileAlive& operator=(const ShownWhileAlive&) = delete;

private:
    WaitCursor*& slot_;
};

}  // namespace

void Presenter::press() { session_.press(); }

bool Presenter::closeAsked() { return session_.closeAsked(); }

void Presenter::stopAsked() {
    // Between runs current is null, so a stop then does nothing.
    if (session_.current != nullptr) session_.current->requestStop();
}

void Presenter::chooseFile(removal::PathRole role) {
    port_.chooseFile(role, fileDialogStart(port_.fieldPath(role), port_.rememberedFolders(), folderLook_, patience_));
}

removal::OverwriteRule Presenter::overwriteWithoutAsking() const {
    // Greyed counts as checked, as it always has.
    return port_.boxState() == BoxState::Clear ? removal::OverwriteRule::Ask : removal::OverwriteRule::WithoutAsking;
}

void Presenter::showInfo(const std::string& text) {
    const WaitCursorPause pause(waitCursor_);
    port_.showInfo(text);
}

removal::Answer Presenter::askYesNo(const std::string& text) {
    const WaitCursorPause pause(waitCursor_);
    return port_.askYesNo(text) ? removal::Answer::Yes : removal::Answer::No;
}

bool Presenter::confirm(const std::string& question) {
    const WaitCursorPause pause(waitCursor_);
    return port_.askYesNo(question);
}

bool Presenter::runOffTheWindowsThread(const std::function<void(removal::RunProgress&)>& work,
                                       const std::string& waitsOn) {
    LongRun run(port_, waitCursor_, timing_, withoutFolder(port_.fieldPath(removal::PathRole::Source)), waitsOn);
    {
        // Cleared at the end of the block, even when run rethrows a failure, so a later close
        // never reaches this run.
        const CurrentRun<StoppableRun> current(session_.current, run);
        run.run(work);
    }
    return !run.stopAsked();
}

void Presenter::runCommand() {
    WaitCursor wait([this](bool shown) { port_.showWaitCursor(shown); });
    // waitCursor_ points at this stack object only while the command runs.
    const ShownWhileAlive shown(waitCursor_, wait);
    removal::runRemoval(*this);
}

void Presenter::reportFailureAndEnd(const std::string& report) {
    port_.showFailure(report + texts::programWillCloseText);
    port_.endAfterFailure();
}

}  // namespace window_core
