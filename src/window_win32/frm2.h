#pragma once

#include <windows.h>

#include <array>
#include <functional>
#include <utility>

#include "removal/removal_command.h"
#include "window_core/off_thread_view.h"
#include "window_core/progress_watcher.h"
#include "window_core/run_session.h"
#include "window_win32/fonts.h"

namespace window_win32 {

class LongRun;
class WaitCursor;

// The main window: two file names, the overwrite check box and the button,
// as native controls laid out from twips at the window's DPI. Its only logic
// is the button's Click; everything else is the removal command's, reached
// through RemovalView.
class frm2 final : public window_core::OffThreadView, private window_core::SessionWindow {
public:
    explicit frm2(HINSTANCE instance);
    ~frm2() override;
    frm2(const frm2&) = delete;
    frm2& operator=(const frm2&) = delete;

    // At the centre of the primary screen's work area, the focus on txtBox(0).
    void show(int showCommand);
    HWND handle() const noexcept { return window_; }

    // RemovalView
    std::string pathText(int index) const override;
    std::string pathCaption(int index) const override;
    int overwriteWithoutAsking() const override;
    void showInfo(const std::string& text) override;
    removal::Answer askYesNo(const std::string& text) override;

    void cmd_Click();

    // When a long run's progress dialog comes up; tests replace the clock.
    void setLongRunTiming(window_core::LongRunTiming timing) { longRunTiming_ = std::move(timing); }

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
    void close();
    // The session's
    void runCommand() override;
    void reportFailureAndEnd(const std::string& report) override;
    void closeWindow() override;
    bool confirm(const std::string& question) override;
    void endAtOnce() override;
    bool runOffTheWindowsThread(const std::function<void(removal::RunProgress&)>& work,
                                const std::string& waitsOn) override;

    HWND window_ = nullptr;
    Font windowFont_;
    Font textBoxFont_;
    HWND focus_ = nullptr;              // the control that had the focus when the window was left
    WaitCursor* waitCursor_ = nullptr;  // set while a run works
    window_core::LongRunTiming longRunTiming_;
    window_core::RunSession session_{*this};
    int exitStatus_ = 0;
};

}  // namespace window_win32
