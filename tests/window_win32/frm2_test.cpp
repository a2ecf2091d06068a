// The Windows window as built: the layout table at 96 DPI, its texts and
// defaults, the tab order, the plain button, the view's texts in UTF-8 and
// the names screen readers give the text boxes.
#include <windows.h>

#include <oleacc.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "window_win32/frm2.h"
#include "window_win32/twips.h"

namespace {

using window_win32::frm2;
using window_win32::twipsToPixels;

std::wstring textOf(HWND control) {
    std::wstring text(static_cast<std::size_t>(::GetWindowTextLengthW(control)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(::GetWindowTextW(control, text.data(), static_cast<int>(text.size()))));
    return text;
}

// Where a control stands in the window's client area.
RECT placeOf(const frm2& window, HWND control) {
    RECT box{};
    ::GetWindowRect(control, &box);
    ::MapWindowPoints(HWND_DESKTOP, window.handle(), reinterpret_cast<POINT*>(&box), 2);
    return box;
}

class Frm2 : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED); }
    void SetUp() override {
        if (::GetDpiForWindow(window.handle()) != 96) GTEST_SKIP() << "the layout table is checked at 96 DPI";
    }
    frm2 window{::GetModuleHandleW(nullptr)};
};

struct LayoutCase {
    const char* name;
    std::function<HWND(const frm2&)> control;
    int left, top, width, height;  // twips
};

class Frm2Layout : public Frm2, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(Frm2Layout, StandsWhereTheTableSays) {
    const LayoutCase& table = GetParam();
    const RECT box = placeOf(window, table.control(window));
    EXPECT_EQ(box.left, twipsToPixels(table.left, 96));
    EXPECT_EQ(box.top, twipsToPixels(table.top, 96));
    EXPECT_EQ(box.bottom - box.top, twipsToPixels(table.height, 96));
    // A caption may reach into the gap before its text box, never further.
    const int width = box.right - box.left;
    if (std::string(table.name).starts_with("lbl")) {
        EXPECT_GE(width, twipsToPixels(table.width, 96));
        EXPECT_LE(box.right, twipsToPixels(1800, 96));
    } else {
        EXPECT_EQ(width, twipsToPixels(table.width, 96));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, Frm2Layout,
    ::testing::Values(LayoutCase{"txtBox0", [](const frm2& w) { return w.txtBox[0]; }, 1800, 240, 2412, 372},
                      LayoutCase{"txtBox1", [](const frm2& w) { return w.txtBox[1]; }, 1800, 840, 2412, 372},
                      LayoutCase{"lbl0", [](const frm2& w) { return w.lbl[0]; }, 120, 360, 1572, 252},
                      LayoutCase{"lbl1", [](const frm2& w) { return w.lbl[1]; }, 120, 900, 1572, 252},
                      LayoutCase{"chkBox", [](const frm2& w) { return w.chkBox; }, 360, 1320, 4092, 252},
                      LayoutCase{"cmd", [](const frm2& w) { return w.cmd; }, 1440, 1800, 1812, 372}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Frm2, ClientAreaIsTheTables) {
    window.show(SW_SHOWNOACTIVATE);
    RECT client{};
    ::GetClientRect(window.handle(), &client);
    EXPECT_EQ(client.right, 315);
    EXPECT_EQ(client.bottom, 167);
}

TEST_F(Frm2, StartsWithTheTablesTextsAndDefaults) {
    EXPECT_EQ(textOf(window.handle()), L"Удаление дублей");
    EXPECT_EQ(textOf(window.txtBox[0]), L"ddd.txt");
    EXPECT_EQ(textOf(window.txtBox[1]), L"ddd_new.txt");
    EXPECT_EQ(textOf(window.lbl[0]), L"Исходный файл :");
    EXPECT_EQ(textOf(window.lbl[1]), L"Итоговый файл :");
    EXPECT_EQ(textOf(window.chkBox), L"Без вопросов затереть прошлый итоговый файл");
    EXPECT_EQ(textOf(window.cmd), L"УДАЛЕНИЕ");
    EXPECT_EQ(window.overwriteWithoutAsking(), 0);
    // Neither the default nor the cancel button.
    EXPECT_EQ(::GetWindowLongW(window.cmd, GWL_STYLE) & BS_TYPEMASK, BS_PUSHBUTTON);
    EXPECT_NE(::GetDlgCtrlID(window.cmd), IDOK);
    EXPECT_NE(::GetDlgCtrlID(window.cmd), IDCANCEL);
}

TEST_F(Frm2, TabGoesThroughTheBoxesTheCheckBoxAndTheButton) {
    const HWND order[] = {window.txtBox[0], window.txtBox[1], window.chkBox, window.cmd, window.txtBox[0]};
    for (std::size_t k = 0; k + 1 < std::size(order); ++k)
        EXPECT_EQ(::GetNextDlgTabItem(window.handle(), order[k], FALSE), order[k + 1]) << k;
    for (HWND label : window.lbl) EXPECT_EQ(::GetWindowLongW(label, GWL_STYLE) & WS_TABSTOP, 0);
}

TEST_F(Frm2, GivesTheCommandItsTextsInUtf8) {
    ::SetWindowTextW(window.txtBox[0], L"исходный файл.txt");
    EXPECT_EQ(window.pathText(0), "исходный файл.txt");
    EXPECT_EQ(window.pathCaption(1), "Итоговый файл :");
    ::SendMessageW(window.chkBox, BM_SETCHECK, BST_CHECKED, 0);
    EXPECT_EQ(window.overwriteWithoutAsking(), 1);
    ::SendMessageW(window.chkBox, BM_SETCHECK, BST_INDETERMINATE, 0);
    EXPECT_EQ(window.overwriteWithoutAsking(), 2);
}

// A click toggles checked and clear; a greyed box becomes checked.
TEST_F(Frm2, CheckBoxTogglesTwoStates) {
    const auto click = [&] { ::SendMessageW(window.chkBox, BM_CLICK, 0, 0); };
    click();
    EXPECT_EQ(window.overwriteWithoutAsking(), 1);
    click();
    EXPECT_EQ(window.overwriteWithoutAsking(), 0);
    ::SendMessageW(window.chkBox, BM_SETCHECK, BST_INDETERMINATE, 0);
    click();
    EXPECT_EQ(window.overwriteWithoutAsking(), 1);
}

// Screen readers name a text box by the label just before it.
TEST_F(Frm2, ScreenReadersNameTheBoxesByTheirLabels) {
    for (int index = 0; index < 2; ++index) {
        IAccessible* accessible = nullptr;
        const HRESULT found = ::AccessibleObjectFromWindow(window.txtBox[index], static_cast<DWORD>(OBJID_CLIENT),
                                                           IID_IAccessible, reinterpret_cast<void**>(&accessible));
        if (found == E_NOINTERFACE) GTEST_SKIP() << "this system's accessibility gives no object for a text box (Wine's)";
        ASSERT_EQ(found, S_OK);
        VARIANT self{};
        self.vt = VT_I4;
        self.lVal = CHILDID_SELF;
        BSTR name = nullptr;
        const HRESULT named = accessible->get_accName(self, &name);
        const std::wstring text = named == S_OK && name != nullptr ? std::wstring(name) : std::wstring();
        if (name != nullptr) ::SysFreeString(name);
        accessible->Release();
        EXPECT_EQ(text, index == 0 ? L"Исходный файл :" : L"Итоговый файл :");
    }
}

}  // namespace
