// The Windows window as built: the layout table at 96 DPI, its texts and
// defaults, the tab order, the plain button, the view's texts in UTF-8, the
// question's buttons and their letters, and the names screen readers give
// the text boxes.
#include <windows.h>

#include <oleacc.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "window_win32/frm2.h"
#include "window_win32/message_boxes.h"
#include "window_win32/message_pump.h"
#include "window_win32/twips.h"

namespace {

using window_win32::dispatch;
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
        // A window of an earlier test asked this thread to quit as it closed:
        // a box's loop would end at once on that.
        MSG quit{};
        while (::PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {}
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

// Hands this thread's waiting messages to their windows, as the program's loop does.
void pumpMessages() {
    MSG message{};
    while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) dispatch(message);
}

// A key pressed and let go on the control that has the focus.
void pressKey(WPARAM key) {
    const HWND focus = ::GetFocus();
    ::PostMessageW(focus, WM_KEYDOWN, key, 1);
    ::PostMessageW(focus, WM_KEYUP, key, (1u << 31) | (1u << 30) | 1);
    pumpMessages();
}

// Message boxes of this thread as they come up: their text, buttons and
// width recorded, then answered by an action of the test's choice.
struct BoxSeen {
    std::wstring text, yes, no;
    int width = 0;
};
thread_local std::vector<BoxSeen> boxesSeen;
thread_local std::function<void(HWND box)> answerBox;
thread_local HWND lastBox = nullptr;

std::wstring itemText(HWND box, int id) {
    const HWND item = ::GetDlgItem(box, id);
    return item != nullptr ? textOf(item) : std::wstring();
}

// Looks for a box of this thread from inside whatever loop runs: a box's
// texts and buttons are set by the time its own loop turns.
BOOL CALLBACK findBox(HWND candidate, LPARAM found) {
    wchar_t kind[16]{};
    if (!::IsWindowVisible(candidate) || ::GetClassNameW(candidate, kind, 16) == 0 || std::wstring(kind) != L"#32770")
        return TRUE;
    *reinterpret_cast<HWND*>(found) = candidate;
    return FALSE;
}

// What to do with a box still there at the next look after its answer.
thread_local std::function<void(HWND box)> boxStillOpen;

void CALLBACK lookForBox(HWND, UINT, UINT_PTR, DWORD) {
    HWND box = nullptr;
    ::EnumThreadWindows(::GetCurrentThreadId(), findBox, reinterpret_cast<LPARAM>(&box));
    if (box == nullptr) return;
    if (box == lastBox) {
        if (boxStillOpen) boxStillOpen(box);
        return;
    }
    lastBox = box;
    RECT frame{};
    ::GetWindowRect(box, &frame);
    boxesSeen.push_back({itemText(box, 0xFFFF), itemText(box, IDYES), itemText(box, IDNO), frame.right - frame.left});
    answerBox(box);
}

class BoxWatch {
public:
    explicit BoxWatch(std::function<void(HWND)> answer, std::function<void(HWND)> stillOpen = {}) {
        boxesSeen.clear();
        lastBox = nullptr;
        answerBox = std::move(answer);
        boxStillOpen = std::move(stillOpen);
        timer_ = ::SetTimer(nullptr, 0, 10, lookForBox);
    }
    ~BoxWatch() {
        ::KillTimer(nullptr, timer_);
        boxStillOpen = nullptr;
    }
    BoxWatch(const BoxWatch&) = delete;
    BoxWatch& operator=(const BoxWatch&) = delete;

private:
    UINT_PTR timer_ = 0;
};

void pressOk(HWND box) { ::PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0); }

// Enter never starts a run, not even on the button reached with Tab (which a
// dialog's keyboard makes look like the default button); the space bar does.
TEST_F(Frm2, EnterOnTheButtonReachedWithTabStartsNothing) {
    window.show(SW_SHOW);
    ::SetForegroundWindow(window.handle());
    ::SetWindowTextW(window.txtBox[0], L"");  // a run would only say "Не указан Исходный файл :"
    BoxWatch watch(pressOk);
    ::SetFocus(window.chkBox);
    pressKey(VK_TAB);
    ASSERT_EQ(::GetFocus(), window.cmd);
    EXPECT_EQ(::GetWindowLongW(window.cmd, GWL_STYLE) & BS_TYPEMASK, BS_PUSHBUTTON) << "it looks like the default";
    pressKey(VK_RETURN);
    EXPECT_TRUE(boxesSeen.empty()) << "Enter started a run";
    pressKey(VK_SPACE);
    ASSERT_EQ(boxesSeen.size(), 1u) << "the space bar started no run";
    EXPECT_EQ(boxesSeen[0].text, L"Не указан Исходный файл :");
}

// Да and Нет have their letters, as Windows' own Yes and No have; each
// button gives its own answer.
TEST_F(Frm2, QuestionsShowДаAndНетWithTheirLetters) {
    for (const int button : {IDYES, IDNO}) {
        BoxWatch watch([button](HWND box) { ::PostMessageW(::GetDlgItem(box, button), BM_CLICK, 0, 0); });
        const bool answer =
            window_win32::askYesNoBox(window.handle(), L"Можно ли затереть существующий итоговый файл x");
        ASSERT_EQ(boxesSeen.size(), 1u);
        EXPECT_EQ(boxesSeen[0].yes, L"&Да");
        EXPECT_EQ(boxesSeen[0].no, L"&Нет");
        EXPECT_EQ(answer, button == IDYES);
    }
}

// The letters answer the question as Windows' own boxes take them: typed
// alone or with Alt, in either case; another letter answers nothing. The
// key comes to the control with the focus, as the keyboard sends it; a
// box still open at the next look (timers come after every posted message)
// did not take it, and is closed with Escape.
struct LetterCase {
    const char* name;  // the Cyrillic letters by their names
    UINT message;      // WM_CHAR, or WM_SYSCHAR for Alt with the letter
    wchar_t letter;
    bool answersAtAll, yes;
};

class Frm2QuestionLetters : public Frm2, public ::testing::WithParamInterface<LetterCase> {};

TEST_P(Frm2QuestionLetters, AnswerTheQuestion) {
    const LetterCase& key = GetParam();
    HWND focusInBox = nullptr;
    bool leftOpen = false;
    BoxWatch watch(
        [&](HWND box) {
            focusInBox = ::GetFocus();
            const HWND target = focusInBox != nullptr && ::IsChild(box, focusInBox) ? focusInBox : box;
            // With Alt held: the context bit.
            const LPARAM flags = key.message == WM_SYSCHAR ? LPARAM{1} | (LPARAM{1} << 29) : LPARAM{1};
            ::PostMessageW(target, key.message, key.letter, flags);
        },
        [&](HWND box) {
            leftOpen = true;
            ::PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        });
    const bool answer = window_win32::askYesNoBox(window.handle(), L"Можно ли затереть существующий итоговый файл x");
    ASSERT_EQ(boxesSeen.size(), 1u);
    EXPECT_TRUE(focusInBox != nullptr && ::GetAncestor(focusInBox, GA_ROOT) != window.handle())
        << "the box's focus is not in the box";
    EXPECT_EQ(leftOpen, !key.answersAtAll)
        << (key.answersAtAll ? "the letter did not answer the box" : "another letter answered the box");
    EXPECT_EQ(answer, key.yes);
}

INSTANTIATE_TEST_SUITE_P(Keys, Frm2QuestionLetters,
                         ::testing::Values(LetterCase{"De", WM_CHAR, L'Д', true, true},
                                           LetterCase{"LowerDe", WM_CHAR, L'д', true, true},
                                           LetterCase{"AltDe", WM_SYSCHAR, L'Д', true, true},
                                           LetterCase{"AltLowerDe", WM_SYSCHAR, L'д', true, true},
                                           LetterCase{"En", WM_CHAR, L'Н', true, false},
                                           LetterCase{"LowerEn", WM_CHAR, L'н', true, false},
                                           LetterCase{"AltEn", WM_SYSCHAR, L'Н', true, false},
                                           LetterCase{"AnotherLetter", WM_CHAR, L'Ж', false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// A question about a long path is a box of a readable width, the path broken
// across lines, after its folders where it can be.
TEST_F(Frm2, QuestionAboutALongPathStaysReadablyNarrow) {
    std::wstring path = L"C:\\";
    while (path.size() < 400) path += L"папка-с-длинным-именем-" + std::to_wstring(path.size()) + L"\\";
    path += L"ddd_new.txt";
    BoxWatch watch([](HWND box) { ::PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDNO, BN_CLICKED), 0); });
    window_win32::askYesNoBox(window.handle(), L"Можно ли затереть существующий итоговый файл " + path);
    ASSERT_EQ(boxesSeen.size(), 1u);
    EXPECT_LE(boxesSeen[0].width, 700);
    std::wstring shown = boxesSeen[0].text;
    std::erase(shown, L'\n');
    EXPECT_EQ(shown, L"Можно ли затереть существующий итоговый файл " + path) << "the text itself changed";
    EXPECT_NE(boxesSeen[0].text.find(L"\\\n"), std::wstring::npos) << "not broken after a folder";
}

}  // namespace
