#include "window_win32/frm2.h"

#include <array>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "window_core/layout.h"
#include "window_win32/caption_label.h"
#include "window_win32/message_boxes.h"
#include "window_win32/message_pump.h"
#include "window_win32/path_chooser.h"
#include "window_win32/path_field.h"
#include "window_win32/resources/resource_ids.h"
#include "window_win32/run_loop.h"
#include "window_win32/run_progress_dialog.h"
#include "window_win32/text.h"
#include "window_win32/twips.h"

namespace window_win32 {

namespace {

constexpr wchar_t className[] = L"UdalenieDubley.frm2";
// Fixed in size, as the layout is: no sizing frame, no maximize box.
constexpr DWORD windowStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
constexpr DWORD windowExStyle = 0;

// Control ids: none of them IDOK or IDCANCEL, which Enter and Escape send.
constexpr int txtBoxId[] = {100, 101};
constexpr int lblId[] = {110, 111};
constexpr int chkBoxId = 120;
constexpr int cmdId = 130;

constexpr const window_core::Frm2Layout& layout = window_core::frm2Layout;

void place(HWND control, const PixelRect& box) {
    ::SetWindowPos(control, nullptr, box.left, box.top, box.width, box.height, SWP_NOZORDER | SWP_NOACTIVATE);
}

std::wstring windowText(HWND control) {
    std::wstring text(static_cast<std::size_t>(::GetWindowTextLengthW(control)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(::GetWindowTextW(control, text.data(), static_cast<int>(text.size()))));
    return text;
}

void registerClass(HINSTANCE instance) {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = ::DefWindowProcW;  // replaced once the window is created
    windowClass.hInstance = instance;
    windowClass.hIcon = static_cast<HICON>(::LoadImageW(instance, MAKEINTRESOURCEW(applicationIconId), IMAGE_ICON,
                                                        0, 0, LR_DEFAULTSIZE | LR_SHARED));
    windowClass.hIconSm = static_cast<HICON>(::LoadImageW(instance, MAKEINTRESOURCEW(applicationIconId), IMAGE_ICON,
                                                          ::GetSystemMetrics(SM_CXSMICON),
                                                          ::GetSystemMetrics(SM_CYSMICON), LR_SHARED));
    windowClass.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = className;
    ::RegisterClassExW(&windowClass);
}

}  // namespace

frm2::frm2(HINSTANCE instance) {
    // Auto-reset: each finished run wakes the loop that waits for it once.
    wake_ = ::CreateEventW(nullptr, FALSE, FALSE, nullptr);
    if (wake_ == nullptr) throw std::runtime_error("no event for a run's end");
    registerClass(instance);
    // Made on the primary screen, so that it is laid out at that screen's DPI.
    const HMONITOR primary = ::MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY);
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    ::GetMonitorInfoW(primary, &monitor);
    window_ = ::CreateWindowExW(windowExStyle, className, applicationTitle().c_str(), windowStyle, monitor.rcWork.left,
                                monitor.rcWork.top, 0, 0, nullptr, nullptr, instance, nullptr);
    if (window_ == nullptr) throw std::runtime_error("the window can't be made");
    ::SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    ::SetWindowLongPtrW(window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&frm2::windowProc));
    createControls(instance);
    layOut(::GetDpiForWindow(window_));
    addDialogKeys(window_);
}

frm2::~frm2() {
    dialog_.reset();
    removeDialogKeys(window_);
    if (::IsWindow(window_)) ::DestroyWindow(window_);
    ::CloseHandle(wake_);
}

void frm2::createControls(HINSTANCE instance) {
    const auto child = [&](DWORD exStyle, const wchar_t* kind, const wchar_t* text, DWORD style, int id) {
        return ::CreateWindowExW(exStyle, kind, text, WS_CHILD | WS_VISIBLE | style, 0, 0, 0, 0, window_,
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance, nullptr);
    };
    // Each label just before its text box: screen readers name a box by the
    // label in front of it. Labels take no focus, so the tab order is
    // txtBox(0), txtBox(1), chkBox, cmd: the order they are made in.
    static_assert(window_core::tabOrder == std::array{window_core::FocusStop::txtBox0, window_core::FocusStop::txtBox1,
                                                      window_core::FocusStop::chkBox, window_core::FocusStop::cmd});
    for (std::size_t index = 0; index < 2; ++index) {
        lbl[index] = createCaptionLabel(window_, widen(layout.lbl[index].text).c_str(), lblId[index], instance);
        txtBox[index] = child(WS_EX_CLIENTEDGE, L"Edit", widen(layout.txtBox[index].text).c_str(),
                              WS_TABSTOP | ES_AUTOHSCROLL, txtBoxId[index]);
        ::SendMessageW(txtBox[index], EM_SETLIMITTEXT, 0, 0);  // no length limit but Windows' own
        const removal::PathRole role = index == 0 ? removal::PathRole::Source : removal::PathRole::Result;
        chooseFile_[index] = [this, role] { presenter_.chooseFile(role); };
        installPathField(txtBox[index], chooseFile_[index]);
    }
    // Three states, of which a click gives two: greyed is the program's to
    // set.
    chkBox = child(0, L"Button", widen(layout.chkBox.text).c_str(), WS_TABSTOP | BS_3STATE, chkBoxId);
    // A plain push button: neither the window's default nor its cancel button.
    cmd = child(0, L"Button", widen(layout.cmd.text).c_str(), WS_TABSTOP | BS_PUSHBUTTON, cmdId);
}

void frm2::layOut(unsigned dpi) {
    windowFont_ = windowFont(dpi);
    textBoxFont_ = textBoxFont(dpi);
    for (std::size_t index = 0; index < 2; ++index) {
        const PixelRect box = twipsToPixels(layout.txtBox[index].twips, dpi);
        place(txtBox[index], box);
        const PixelRect caption = twipsToPixels(layout.lbl[index].twips, dpi);
        // Room up to the text box, as wide as the gap between them.
        placeCaptionLabel(lbl[index], caption.left, caption.top, caption.width, caption.height,
                          box.left - caption.left - caption.width);
        ::SendMessageW(txtBox[index], WM_SETFONT, reinterpret_cast<WPARAM>(textBoxFont_.get()), TRUE);
        ::SendMessageW(lbl[index], WM_SETFONT, reinterpret_cast<WPARAM>(windowFont_.get()), TRUE);
    }
    place(chkBox, twipsToPixels(layout.chkBox.twips, dpi));
    place(cmd, twipsToPixels(layout.cmd.twips, dpi));
    ::SendMessageW(chkBox, WM_SETFONT, reinterpret_cast<WPARAM>(windowFont_.get()), TRUE);
    ::SendMessageW(cmd, WM_SETFONT, reinterpret_cast<WPARAM>(windowFont_.get()), TRUE);
}

// The frame around the layout's client area.
SIZE frm2::frameSize(unsigned dpi) const {
    RECT frame{0, 0, twipsToPixels(layout.clientWidth, dpi), twipsToPixels(layout.clientHeight, dpi)};
    ::AdjustWindowRectExForDpi(&frame, windowStyle, FALSE, windowExStyle, dpi);
    return {frame.right - frame.left, frame.bottom - frame.top};
}

void frm2::show(int showCommand) {
    const HMONITOR primary = ::MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY);
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    ::GetMonitorInfoW(primary, &monitor);
    const SIZE size = frameSize(::GetDpiForWindow(window_));
    const RECT& work = monitor.rcWork;
    ::SetWindowPos(window_, nullptr, (work.left + work.right - size.cx) / 2, (work.top + work.bottom - size.cy) / 2,
                   size.cx, size.cy, SWP_NOZORDER | SWP_NOACTIVATE);
    ::ShowWindow(window_, showCommand);
    ::SetFocus(txtBox[0]);
}

namespace {

std::size_t indexOf(removal::PathRole role) { return role == removal::PathRole::Source ? 0 : 1; }

window_core::BoxState boxStateOf(HWND box) {
    switch (::SendMessageW(box, BM_GETCHECK, 0, 0)) {
    case BST_CHECKED: return window_core::BoxState::Checked;
    case BST_INDETERMINATE: return window_core::BoxState::Greyed;
    default: return window_core::BoxState::Clear;
    }
}

WPARAM checkOf(window_core::BoxState state) {
    switch (state) {
    case window_core::BoxState::Checked: return BST_CHECKED;
    case window_core::BoxState::Greyed: return BST_INDETERMINATE;
    case window_core::BoxState::Clear: break;
    }
    return BST_UNCHECKED;
}

}  // namespace

std::string frm2::fieldPath(removal::PathRole role) const { return narrow(windowText(txtBox.at(indexOf(role)))); }

std::string frm2::fieldCaption(removal::PathRole role) const { return narrow(windowText(lbl.at(indexOf(role)))); }

window_core::BoxState frm2::boxState() const { return boxStateOf(chkBox); }

void frm2::showInfo(const std::string& text) { showInfoBox(window_, widen(text)); }

bool frm2::askYesNo(const std::string& question) { return askYesNoBox(window_, widen(question)); }

void frm2::showFailure(const std::string& report) { showFailureBox(window_, widen(report)); }

// SetCursor changes the pointer at once, even while the thread is busy and
// no WM_SETCURSOR comes; the next one puts each window's own cursor back.
void frm2::showWaitCursor(bool wait) {
    waitCursor_ = wait;
    ::SetCursor(::LoadCursorW(nullptr, wait ? IDC_WAIT : IDC_ARROW));
}

void frm2::openProgress(const std::string& sourceName, const std::string& waitsOn,
                        const window_core::ProgressReading& reading) {
    dialog_ =
        std::make_unique<RunProgressDialog>(window_, widen(sourceName), waitsOn, [this] { presenter_.stopAsked(); });
    showProgress(reading);
}

void frm2::showProgress(const window_core::ProgressReading& reading) {
    if (dialog_) dialog_->showRead(reading.bytesConsumed, reading.sourceSize, widen(reading.paceText));
}

void frm2::showStopping() {
    if (dialog_) dialog_->reject();
}

void frm2::closeProgress() {
    if (!dialog_) return;
    // The main window gets the activation back, and its focus with it.
    const bool wasActive = ::GetActiveWindow() == dialog_->handle();
    dialog_.reset();
    if (wasActive) ::SetActiveWindow(window_);
}

void frm2::chooseFile(removal::PathRole role, const window_core::FileDialogStart& start) {
    const HWND field = txtBox.at(indexOf(role));
    openFileDialog(field, role, start);
    ::SetFocus(field);
}

void frm2::waitForRun(std::chrono::milliseconds lookEvery, const std::function<void()>& look,
                      const std::function<bool()>& finished) {
    waitWhileRunning(window_, wake_, lookEvery, look, finished);
}

void frm2::wakeWindowsThread() { ::SetEvent(wake_); }

void frm2::cmd_Click() { presenter_.press(); }

void frm2::closeWindow() { ::DestroyWindow(window_); }

// After the failure report, the end of the program with status 1.
void frm2::endAfterFailure() {
    exitStatus_ = 1;
    ::DestroyWindow(window_);
}

// The waiting thread can't be joined, nor its call taken back: the process
// ends around it.
void frm2::endAtOnce() { std::_Exit(0); }

LRESULT CALLBACK frm2::windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<frm2*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
    if (self == nullptr) return ::DefWindowProcW(window, message, wParam, lParam);
    return self->handle(message, wParam, lParam);
}

LRESULT frm2::handle(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_COMMAND:
        if (LOWORD(wParam) == cmdId && HIWORD(wParam) == BN_CLICKED) cmd_Click();
        if (LOWORD(wParam) == chkBoxId && HIWORD(wParam) == BN_CLICKED)
            ::SendMessageW(chkBox, BM_SETCHECK, checkOf(window_core::clickedBoxState(boxStateOf(chkBox))), 0);
        return 0;  // Enter's IDOK and Escape's IDCANCEL do nothing here
    case WM_DRAWITEM:
        if (drawCaptionLabel(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam))) return TRUE;
        break;
    case WM_SETCURSOR:
        // The wait cursor stays over the window while the progress dialog,
        // which has the arrow, stands in front of it.
        if (waitCursor_ || dialog_) {
            ::SetCursor(::LoadCursorW(nullptr, IDC_WAIT));
            return TRUE;
        }
        break;
    case WM_ACTIVATE:
        // A window that is not a dialog keeps its focus across activations itself.
        if (LOWORD(wParam) == WA_INACTIVE) {
            const HWND focus = ::GetFocus();
            if (focus != nullptr && ::IsChild(window_, focus)) focus_ = focus;
        } else if (focus_ != nullptr && ::IsWindowEnabled(window_)) {
            ::SetFocus(focus_);
            return 0;
        }
        break;
    case WM_DPICHANGED: {
        const unsigned dpi = HIWORD(wParam);
        layOut(dpi);
        const auto* suggested = reinterpret_cast<const RECT*>(lParam);
        const SIZE size = frameSize(dpi);
        ::SetWindowPos(window_, nullptr, suggested->left, suggested->top, size.cx, size.cy,
                       SWP_NOZORDER | SWP_NOACTIVATE);
        return 0;
    }
    case WM_CLOSE:
        // Closing the window ends the program, but never in the middle of a
        // run: the presenter says when.
        if (presenter_.closeAsked()) ::DestroyWindow(window_);
        return 0;
    case WM_DESTROY:
        ::PostQuitMessage(exitStatus_);
        return 0;
    default:
        break;
    }
    return ::DefWindowProcW(window_, message, wParam, lParam);
}

}  // namespace window_win32
