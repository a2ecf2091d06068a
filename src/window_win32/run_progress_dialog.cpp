/*
 * Builds the progress window by hand, with a class of its own instead of a dialog template. The
 * constructor registers the class once and creates the window, its six visible controls and a
 * hidden label. It then lays them out at the owner's DPI, centres the window on the owner and
 * focuses the cancel button. The object pointer goes into the window's user data before windowProc
 * is swapped in, so every later message reaches handle. showRead is called over and over with the
 * latest counts and changes only what differs; reject asks once for the run to stop.
 */
#include "window_win32/run_progress_dialog.h"

#include <commctrl.h>

#include <algorithm>
#include <string>

#include "window_win32/message_boxes.h"
#include "window_win32/message_pump.h"
#include "texts/progress_texts.h"
#include "texts/dialog_texts.h"
#include "window_win32/text.h"

namespace window_win32 {

namespace {

constexpr wchar_t className[] = L"UdalenieDubley.RunProgress";
// The bar runs from 0 to barSteps and the percent shown is share / 10.
constexpr int barSteps = 1000;  // the share in tenths of a per cent: the bar moves smoothly

// The dialog's layout in pixels at 96 DPI, scaled to the owner's.
constexpr int clientWidth = 400, clientHeight = 137;
constexpr RECT textBox{11, 11, 389, 27};
constexpr RECT barBox{11, 33, 341, 51};
constexpr RECT percentBox{345, 34, 389, 50};
constexpr RECT amountBox{11, 59, 389, 75};
constexpr RECT paceBox{11, 79, 389, 95};
constexpr RECT cancelBox{314, 103, 389, 126};

// 400 px at 120 DPI becomes 500.
int scaled(int pixels, unsigned dpi) { return ::MulDiv(pixels, static_cast<int>(dpi), USER_DEFAULT_SCREEN_DPI); }

// The boxes hold right and bottom edges, so width and height are taken first and then scaled:
// barBox is 330 by 18.
void place(HWND control, const RECT& box, unsigned dpi) {
    ::SetWindowPos(control, nullptr, scaled(box.left, dpi), scaled(box.top, dpi), scaled(box.right - box.left, dpi),
                   scaled(box.bottom - box.top, dpi), SWP_NOZORDER | SWP_NOACTIVATE);
}

// Only a text that changed: the dialog is told several times a second.
void setText(HWND control, const std::wstring& text) {
    // One more character for the terminating null; the string is then cut to what GetWindowTextW
    // copied.
    std::wstring shown(static_cast<std::size_t>(::GetWindowTextLengthW(control)) + 1, L'\0');
    shown.resize(static_cast<std::size_t>(::GetWindowTextW(control, shown.data(), static_cast<int>(shown.size()))));
    // Setting an unchanged text again would only redraw the control.
    if (shown != text) ::SetWindowTextW(control, text.c_str());
}

void registerClass(HINSTANCE instance) {
    WNDCLASSEXW windowClass{};
    // A second dialog in the same instance reuses the class.
    if (::GetClassInfoExW(instance, className, &windowClass)) return;
    windowClass.cbSize = sizeof windowClass;
    // Messages sent during CreateWindowExW, before the object pointer is stored, thus get default
    // handling.
    windowClass.lpfnWndProc = ::DefWindowProcW;  // replaced per window once it is created
    windowClass.hInstance = instance;
    // The ordinary arrow here, while the owner shows the wait cursor.
    windowClass.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    // COLOR_BTNFACE + 1 is how a class asks for the system colour brush of a dialog face.
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = className;
    ::RegisterClassExW(&windowClass);
}

// The same style and extended style are passed to AdjustWindowRectExForDpi, so the frame computed
// there matches the window made.
const DWORD dialogStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU;
const DWORD dialogExStyle = WS_EX_DLGMODALFRAME;

}  // namespace

RunProgressDialog::RunProgressDialog(HWND owner, const std::wstring& sourceName, const std::string& waitsOn,
                                     std::function<void()> stopRequested)
    : stopRequested_(std::move(stopRequested)), waitingText_(widen(texts::waitingTextFor(waitsOn))) {
    const auto instance = reinterpret_cast<HINSTANCE>(::GetWindowLongPtrW(owner, GWLP_HINSTANCE));
    registerClass(instance);
    // Made at zero size; the real size is set once the layout is known.
    window_ = ::CreateWindowExW(dialogExStyle, className, applicationTitle().c_str(), dialogStyle, 0, 0, 0, 0, owner,
                                nullptr, instance, nullptr);
    ::SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    ::SetWindowLongPtrW(window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&RunProgressDialog::windowProc));

    // Every control starts at zero size and layOut places it; only the button gets an id,
    // IDCANCEL, so that its click arrives as that command.
    const auto child = [&](const wchar_t* kind, const wchar_t* text, DWORD style, int id) {
        return ::CreateWindowExW(0, kind, text, WS_CHILD | WS_VISIBLE | style, 0, 0, 0, 0, window_,
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance, nullptr);
    };
    // reject later replaces this text with the stopping message.
    text_ = child(L"Static", (widen(texts::runningBefore) + sourceName + widen(texts::runningAfter)).c_str(),
                  SS_LEFT | SS_NOPREFIX, -1);
    // Screen readers name the bar after the static text just before it.
    const HWND barName = child(L"Static", widen(texts::barName).c_str(), SS_LEFT | SS_NOPREFIX, -1);
    ::ShowWindow(barName, SW_HIDE);
    bar_ = child(PROGRESS_CLASSW, L"", PBS_SMOOTH, -1);
    ::SendMessageW(bar_, PBM_SETRANGE32, 0, barSteps);
    percent_ = child(L"Static", L"", SS_RIGHT | SS_NOPREFIX, -1);
    amount_ = child(L"Static", L"", SS_LEFT | SS_NOPREFIX, -1);
    pace_ = child(L"Static", L"", SS_LEFT | SS_NOPREFIX, -1);
    cancel_ = child(L"Button", widen(texts::cancelCaption).c_str(), WS_TABSTOP | BS_DEFPUSHBUTTON, IDCANCEL);

    // The layout follows the owner's DPI, since the dialog is centred on it.
    const unsigned dpi = ::GetDpiForWindow(owner);
    layOut(dpi);
    // In front of the middle of its owner.
    RECT frame{0, 0, scaled(clientWidth, dpi), scaled(clientHeight, dpi)};
    ::AdjustWindowRectExForDpi(&frame, dialogStyle, FALSE, dialogExStyle, dpi);
    RECT ownerFrame{};
    ::GetWindowRect(owner, &ownerFrame);
    // An owner spanning 100 to 900 and a 500 px frame put the left edge at 250.
    const int width = frame.right - frame.left, height = frame.bottom - frame.top;
    ::SetWindowPos(window_, nullptr, (ownerFrame.left + ownerFrame.right - width) / 2,
                   (ownerFrame.top + ownerFrame.bottom - height) / 2, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
    // Paired with removeDialogKeys in the destructor.
    addDialogKeys(window_);
    ::ShowWindow(window_, SW_SHOW);
    ::SetFocus(cancel_);
}

RunProgressDialog::~RunProgressDialog() {
    // Removed while the handle is still a live window.
    removeDialogKeys(window_);
    ::DestroyWindow(window_);
}

void RunProgressDialog::layOut(unsigned dpi) {
    // The font is made anew for the DPI and sent to every control, which then redraws.
    font_ = windowFont(dpi);
    for (HWND control : {text_, bar_, percent_, amount_, pace_, cancel_})
        ::SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font_.get()), TRUE);
    place(text_, textBox, dpi);
    place(bar_, barBox, dpi);
    place(percent_, percentBox, dpi);
    place(amount_, amountBox, dpi);
    place(pace_, paceBox, dpi);
    place(cancel_, cancelBox, dpi);
}

void RunProgressDialog::showRead(std::uint64_t bytesConsumed, std::uint64_t sourceSize, const std::wstring& paceText) {
    setText(pace_, paceText);
    // A size of 0 means nothing can be counted yet.
    const bool busy = sourceSize == 0;
    // Also entered on the first call, when shownShare_ starts at -1. It sets shownShare_ back to
    // -1, so the next counted call always sets the bar's position.
    if (busy != busy_ || shownShare_ < 0) {
        // A bar that only moves, while there is nothing to count yet.
        const LONG_PTR style = ::GetWindowLongPtrW(bar_, GWL_STYLE);
        ::SetWindowLongPtrW(bar_, GWL_STYLE, busy ? style | PBS_MARQUEE : style & ~static_cast<LONG_PTR>(PBS_MARQUEE));
        ::SendMessageW(bar_, PBM_SETMARQUEE, busy, 0);
        busy_ = busy;
        shownShare_ = -1;
    }
    if (busy) {
        setText(amount_, waitingText_);
        setText(percent_, std::wstring());
        shownShare_ = 0;
        return;
    }
    // A file that grew while it was read counts as read in full.
    const auto share = static_cast<int>(std::min(bytesConsumed, sourceSize) * barSteps / sourceSize);
    setText(amount_, widen(texts::readText(bytesConsumed, sourceSize)));
    // Within the same tenth only the amount text changes.
    if (share == shownShare_) return;
    shownShare_ = share;
    ::SendMessageW(bar_, PBM_SETPOS, static_cast<WPARAM>(share), 0);
    ::SetWindowTextW(percent_, (std::to_wstring(share / 10) + L" %").c_str());
}

void RunProgressDialog::reject() {
    // Only the first request counts; later presses and closes do nothing.
    if (stopAsked_) return;
    stopAsked_ = true;
    ::SetWindowTextW(text_, widen(texts::stoppingText).c_str());
    ::EnableWindow(cancel_, FALSE);
    // Called last, once the dialog already shows that it is stopping.
    stopRequested_();
}

LRESULT CALLBACK RunProgressDialog::windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* dialog = reinterpret_cast<RunProgressDialog*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
    // Null before the constructor stores the pointer.
    if (dialog == nullptr) return ::DefWindowProcW(window, message, wParam, lParam);
    return dialog->handle(message, wParam, lParam);
}

LRESULT RunProgressDialog::handle(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case DM_GETDEFID:
        // Names IDCANCEL as the default button to the dialog key handling.
        return MAKELRESULT(IDCANCEL, DC_HASDEFID);
    case WM_COMMAND:
        // The button, Escape and Enter all come here as IDCANCEL.
        if (LOWORD(wParam) == IDCANCEL) reject();
        return 0;
    case WM_CLOSE:
        reject();  // the window stays until the run has ended
        return 0;
    case WM_DPICHANGED: {
        // HIWORD of wParam is the new DPI and lParam the size and place Windows suggests for it.
        layOut(HIWORD(wParam));
        const auto* suggested = reinterpret_cast<const RECT*>(lParam);
        ::SetWindowPos(window_, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                       suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
        return 0;
    }
    default:
        // Everything else, moving the frame among it, gets default handling.
        return ::DefWindowProcW(window_, message, wParam, lParam);
    }
}

}  // namespace window_win32
