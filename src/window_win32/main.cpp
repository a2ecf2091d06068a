#include <windows.h>

#include <commctrl.h>
#include <objbase.h>

#include "window_win32/frm2.h"
#include "window_win32/message_pump.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int showCommand) {
    // The shell's completion and the file dialogs are COM objects of this
    // thread's apartment.
    const HRESULT com = ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES | ICC_PROGRESS_CLASS};
    ::InitCommonControlsEx(&controls);

    int status = 0;
    {
        window_win32::frm2 mainWindow(instance);
        mainWindow.show(showCommand);
        status = window_win32::runMessageLoop();
    }
    if (SUCCEEDED(com)) ::CoUninitialize();
    return status;
}
