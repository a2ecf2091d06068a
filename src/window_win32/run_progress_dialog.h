#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>

#include "window_win32/fonts.h"

namespace window_win32 {

// Shows how much of the source a long run has read and how fast, with the
// button "Отмена". Escape, the button and closing the dialog all ask the run
// to stop; the dialog then stays up, saying so, until the run has ended and
// its owner destroys it. It stands in front of its owner without disabling
// it, so that closing the main window still reaches it (and stops the run);
// the run keeps the main window from taking input instead.
class RunProgressDialog {
public:
    // `sourceName`: the source as typed, without its folder.
    // `waitsOn`: the folder a file step waits on (UTF-8), empty for the long part.
    RunProgressDialog(HWND owner, const std::wstring& sourceName, const std::string& waitsOn,
                      std::function<void()> stopRequested);
    ~RunProgressDialog();
    RunProgressDialog(const RunProgressDialog&) = delete;
    RunProgressDialog& operator=(const RunProgressDialog&) = delete;

    // A size of 0: a file still being opened or created; the bar only shows
    // that the program is busy.
    void showRead(std::uint64_t bytesConsumed, std::uint64_t sourceSize, const std::wstring& paceText);
    void reject();
    bool stopAsked() const noexcept { return stopAsked_; }
    HWND handle() const noexcept { return window_; }

private:
    static LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam);
    void layOut(unsigned dpi);

    HWND window_ = nullptr;
    HWND text_ = nullptr;
    HWND bar_ = nullptr;
    HWND percent_ = nullptr;
    HWND amount_ = nullptr;
    HWND pace_ = nullptr;
    HWND cancel_ = nullptr;
    Font font_;
    std::function<void()> stopRequested_;
    std::wstring waitingText_;
    bool stopAsked_ = false;
    int shownShare_ = -1;
    bool busy_ = false;
};

}  // namespace window_win32
