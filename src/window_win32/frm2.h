#pragma once

#include <windows.h>

#include <array>
#include <functional>
#include <memory>
#include <utility>

#include "removal/removal_command.h"
#include "window_core/presenter.h"
#include "window_core/window_port.h"
#include "window_win32/fonts.h"

namespace window_win32 {

class RunProgressDialog;

// The main window: two file names, the overwrite check box and the button,
// as native controls laid out from twips at the window's DPI. It draws what
// its presenter says and forwards its events there; the presenter runs the
// removal command.
class frm2 final : public window_core::WindowPort {
public:
    explicit frm2(HINSTANCE instance);
    ~frm2();
    frm2(const frm2&) = delete;
    frm2& operator=(const frm2&) = delete;

    // At the centre of the primary screen's work area, the focus on txtBox(0).
    void show(int showCommand);
    HWND handle() const noexcept { return window_; }
    window_core::Presenter& presenter() { return presenter_; }

    void cmd_Click();

    // When a long run's progress dialog comes up; tests replace the clock.
    void setLongRunTiming(window_core::LongRunTiming timing) { presenter_.setLongRunTiming(std::move(timing)); }

    // WindowPort. The controls' texts in UTF-8, the three-state box.
    std::string fieldPath(removal::PathRole role) const override;
    std::string fieldCaption(removal::PathRole role) const override;
    window_core::BoxState boxState() const override;
    // Windows' message boxes, the question's buttons renamed "Да" and "Нет".
    void showInfo(const std::string& text) override;
    bool askYesNo(const std::string& question) override;
    void showFailure(const std::string& report) override;
    // The common file dialogs.
    // Windows' dialogs keep what they remember out of the program's reach.
    std::vector<std::filesystem::path> rememberedFolders() const override { return {}; }
    void chooseFile(removal::PathRole role, const window_core::FileDialogStart& start) override;
    // The progress dialog, not modal: the main window's close still reaches
    // the window.
    void openProgress(const std::string& sourceName, const std::string& waitsOn,
                      const window_core::ProgressReading& reading) override;
    void showProgress(const window_core::ProgressReading& reading) override;
    void showStopping() override;
    void closeProgress() override;
    // Answered to WM_SETCURSOR; the dialog has its own arrow.
    void showWaitCursor(bool wait) override;
    void closeWindow() override;
    void endAfterFailure() override;
    void endAtOnce() override;
    // The thread's messages but the window's input; an event wakes the loop.
    void waitForRun(std::chrono::milliseconds lookEvery, const std::function<void()>& look,
                    const std::function<bool()>& finished) override;
    void wakeWindowsThread() override;

    // Control arrays, index 0 for the source and 1 for the result.
    std::array<HWND, 2> txtBox{};
    std::array<HWND, 2> lbl{};
    HWND chkBox = nullptr;
    HWND cmd = nullptr;

private:
    static LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam);
    void createControls(HINSTANCE instance);
    void layOut(unsigned dpi);
    SIZE frameSize(unsigned dpi) const;

    HWND window_ = nullptr;
    HANDLE wake_ = nullptr;  // set when a run's thread has finished
    Font windowFont_;
    Font textBoxFont_;
    HWND focus_ = nullptr;  // the control that had the focus when the window was left
    bool waitCursor_ = false;
    std::unique_ptr<RunProgressDialog> dialog_;  // while the progress dialog is up
    std::array<std::function<void()>, 2> chooseFile_;
    window_core::Presenter presenter_{*this};
    int exitStatus_ = 0;
};

}  // namespace window_win32
