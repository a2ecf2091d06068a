#pragma once

#include <chrono>
#include <functional>
#include <string>

#include "removal/removal_command.h"
#include "window_core/file_dialog_start.h"
#include "window_core/off_thread_view.h"
#include "window_core/progress_watcher.h"
#include "window_core/run_session.h"
#include "window_core/wait_cursor.h"
#include "window_core/window_port.h"

namespace window_core {

// What the main window does, whatever draws it: the removal command's view
// behind the window's port. A press of "УДАЛЕНИЕ" runs the command under the
// wait cursor, every file step and the long part off the window's thread
// with the progress dialog once they take long; a close of the window during
// a run stops it first; a path field's file dialog opens where its typed
// folder says, looked at off the window's thread. The window only draws and
// forwards its events here.
class Presenter : public OffThreadView, private SessionWindow {
public:
    explicit Presenter(WindowPort& port) : port_(port) {}
    Presenter(const Presenter&) = delete;
    Presenter& operator=(const Presenter&) = delete;

    // The window's events.
    void press();                             // "УДАЛЕНИЕ"
    bool closeAsked();                        // true when the window may close now
    void stopAsked();                         // the progress dialog's Отмена, Escape or close
    void chooseFile(removal::PathRole role);  // a path field's "Выбрать файл…" or Ctrl+O
    bool running() const noexcept { return session_.running(); }

    // When a long run's progress dialog comes up; tests replace the clock.
    void setLongRunTiming(LongRunTiming timing) { timing_ = std::move(timing); }
    // How a typed folder is looked at, and for how long at most; tests
    // replace them.
    void setFolderLook(FolderLook look, std::chrono::milliseconds patience) {
        folderLook_ = std::move(look);
        patience_ = patience;
    }

    // RemovalView
    std::string pathText(removal::PathRole role) const override { return port_.fieldPath(role); }
    std::string pathCaption(removal::PathRole role) const override { return port_.fieldCaption(role); }
    removal::OverwriteRule overwriteWithoutAsking() const override;
    void showInfo(const std::string& text) override;
    removal::Answer askYesNo(const std::string& text) override;

private:
    bool runOffTheWindowsThread(const std::function<void(removal::RunProgress&)>& work,
                                const std::string& waitsOn) override;

    // The session's
    void runCommand() override;
    void reportFailureAndEnd(const std::string& report) override;
    void closeWindow() override { port_.closeWindow(); }
    bool confirm(const std::string& question) override;
    void endAtOnce() override { port_.endAtOnce(); }

    WindowPort& port_;
    WaitCursor* waitCursor_ = nullptr;  // set while a run works
    LongRunTiming timing_;
    FolderLook folderLook_ = folderIsThere;
    std::chrono::milliseconds patience_ = patienceWithTheTypedFolder;
    RunSession session_{*this};
};

}  // namespace window_core
