// The Windows window as built: the layout table at 96 DPI, its texts and
// defaults, the tab order, the plain button, the texts it gives its
// presenter in UTF-8, the question's buttons and their letters, the names
// screen readers give the text boxes, Ctrl+O on a share that stopped
// answering, and a close while a file step hangs on one.
#include <windows.h>

#include <oleacc.h>

#include <gtest/gtest.h>

#include <commdlg.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "window_win32/frm2.h"
#include "window_win32/long_word_wrap.h"
#include "window_win32/message_boxes.h"
#include "window_win32/message_pump.h"
#include "window_win32/text.h"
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
    EXPECT_EQ(window.boxState(), window_core::BoxState::Clear);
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

TEST_F(Frm2, GivesThePresenterItsTextsInUtf8) {
    ::SetWindowTextW(window.txtBox[0], L"исходный файл.txt");
    EXPECT_EQ(window.fieldPath(removal::PathRole::Source), "исходный файл.txt");
    EXPECT_EQ(window.fieldCaption(removal::PathRole::Result), "Итоговый файл :");
    ::SendMessageW(window.chkBox, BM_SETCHECK, BST_CHECKED, 0);
    EXPECT_EQ(window.boxState(), window_core::BoxState::Checked);
    ::SendMessageW(window.chkBox, BM_SETCHECK, BST_INDETERMINATE, 0);
    EXPECT_EQ(window.boxState(), window_core::BoxState::Greyed);
}

// A click toggles checked and clear; a greyed box becomes checked.
TEST_F(Frm2, CheckBoxTogglesTwoStates) {
    const auto click = [&] { ::SendMessageW(window.chkBox, BM_CLICK, 0, 0); };
    click();
    EXPECT_EQ(window.boxState(), window_core::BoxState::Checked);
    click();
    EXPECT_EQ(window.boxState(), window_core::BoxState::Clear);
    ::SendMessageW(window.chkBox, BM_SETCHECK, BST_INDETERMINATE, 0);
    click();
    EXPECT_EQ(window.boxState(), window_core::BoxState::Checked);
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
    std::wstring lines;  // the text as the box breaks it; `text` is without the breaks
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
    const std::wstring lines = itemText(box, 0xFFFF);
    std::wstring text = lines;
    std::erase(text, L'\n');
    boxesSeen.push_back({text, itemText(box, IDYES), itemText(box, IDNO), frame.right - frame.left, lines});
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

// A look at the typed folder that doesn't answer until the test lets it: a
// share that stopped answering. Shared with the look's thread, which may
// outlive the test.
struct HungLook {
    std::mutex mutex;
    std::condition_variable released;
    bool looked = false;
    bool free = false;

    void release() {
        std::lock_guard lock(mutex);
        free = true;
        released.notify_all();
    }
    bool hanging() {
        std::lock_guard lock(mutex);
        return looked && !free;
    }
};

// What Ctrl+O in the source's field, holding `text`, brought up: the file
// dialogs seen (each cancelled), whether `hanging()` held as the dialog came,
// the folder it showed, and how long the key took.
struct ChooserSeen {
    std::size_t dialogs = 0;
    bool hangingWhenOpen = false;
    std::wstring folder;
    std::chrono::steady_clock::duration took{};
};

ChooserSeen ctrlOInTheSource(frm2& window, const std::wstring& text, const std::function<bool()>& hanging) {
    window.show(SW_SHOW);
    ::SetForegroundWindow(window.handle());
    ::SetWindowTextW(window.txtBox[0], text.c_str());
    ::SetFocus(window.txtBox[0]);
    ChooserSeen seen;
    BoxWatch watch([&](HWND dialog) {
        seen.hangingWhenOpen = hanging();
        std::wstring folder(MAX_PATH, L'\0');
        if (::SendMessageW(dialog, CDM_GETFOLDERPATH, MAX_PATH, reinterpret_cast<LPARAM>(folder.data())) > 0)
            seen.folder = folder.c_str();
        ::PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    });
    // Ctrl held as the field reads it.
    BYTE keys[256]{};
    ::GetKeyboardState(keys);
    BYTE withControl[256];
    std::copy(std::begin(keys), std::end(keys), std::begin(withControl));
    withControl[VK_CONTROL] = 0x80;
    ::SetKeyboardState(withControl);
    const auto started = std::chrono::steady_clock::now();
    pressKey('O');
    seen.took = std::chrono::steady_clock::now() - started;
    ::SetKeyboardState(keys);
    seen.dialogs = boxesSeen.size();
    return seen;
}

std::wstring workingFolder() {
    wchar_t working[MAX_PATH]{};
    ::GetCurrentDirectoryW(MAX_PATH, working);
    return working;
}

// Ctrl+O in a field naming a file on a share that stopped answering opens
// the file dialog in the working folder while the look at the share still
// hangs: the window's thread never waits on it. (The deadline only says
// that nothing hung; the patience is half a second.)
TEST_F(Frm2, CtrlOOnAHungShareOpensTheDialogAtOnce) {
    const auto hung = std::make_shared<HungLook>();
    window.presenter().setFolderLook(
        [hung](const std::filesystem::path&, const std::filesystem::path&) {
            std::unique_lock lock(hung->mutex);
            hung->looked = true;
            // Thirty seconds at the most: a window that waits for it still
            // ends the test, and fails it.
            hung->released.wait_for(lock, std::chrono::seconds(30), [&] { return hung->free; });
            hung->free = true;
            return true;
        },
        window_core::patienceWithTheTypedFolder);
    const std::wstring typed = L"\\\\server\\share\\ddd.txt";
    const ChooserSeen seen = ctrlOInTheSource(window, typed, [&] { return hung->hanging(); });
    hung->release();
    ASSERT_EQ(seen.dialogs, 1u) << "no file dialog came";
    EXPECT_TRUE(seen.hangingWhenOpen) << "the dialog waited for the share";
    if (!seen.folder.empty()) {
        EXPECT_EQ(seen.folder, workingFolder());
    }
    EXPECT_EQ(textOf(window.txtBox[0]), typed);
    EXPECT_LT(seen.took, std::chrono::seconds(20));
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
    EXPECT_EQ(boxesSeen[0].text, L"Можно ли затереть существующий итоговый файл " + path) << "the text itself changed";
    EXPECT_NE(boxesSeen[0].lines.find(L"\\\n"), std::wstring::npos) << "not broken after a folder";
}

// Lines of a message at a width of 20 characters, each character one
// unit: a path whole where a line has room for it, else broken only after
// a folder separator; spaces inside «…» and after a path's start are no
// places to break; the text is the message with line breaks added.
struct WrapCase {
    const char* name;
    const wchar_t* message;
    const wchar_t* lines;
};

class WrapLines : public ::testing::TestWithParam<WrapCase> {};

TEST_P(WrapLines, BreaksPathsOnlyAfterTheirFolders) {
    const WrapCase& wrap = GetParam();
    const auto measure = [](std::wstring_view piece) { return static_cast<int>(piece.size()); };
    EXPECT_EQ(window_win32::wrapLines(wrap.message, 20, measure), wrap.lines);
}

INSTANTIATE_TEST_SUITE_P(
    Table, WrapLines,
    ::testing::Values(
        WrapCase{"ShortStaysWhole", L"Сформировано 4 строк.", L"Сформировано 4 \nстрок."},
        WrapCase{"FitsOnOneLine", L"Сформировано 4", L"Сформировано 4"},
        WrapCase{"QuotedPathWholeOnTheNextLine", L"В файл «C:\\users\\a.txt» нет", L"В файл \n«C:\\users\\a.txt» нет"},
        WrapCase{"LongPathAfterItsFolders", L"Файл «C:\\users\\иван\\документы\\ddd_new.txt»",
                 L"Файл «C:\\users\\иван\\\nдокументы\\\nddd_new.txt»"},
        WrapCase{"SpaceInAQuotedPath", L"Папка «C:\\Program Files\\x» молчит",
                 L"Папка \n«C:\\Program Files\\x» \nмолчит"},
        WrapCase{"UnquotedPathToTheEnd", L"затереть файл C:\\Мои документы\\итог.txt",
                 L"затереть файл C:\\\nМои документы\\\nитог.txt"},
        WrapCase{"SlashesToo", L"Файл «/home/user/data/ddd.txt»", L"Файл «/home/user/\ndata/ddd.txt»"},
        WrapCase{"FolderWiderThanALine", L"«C:\\очень-длинное-имя-папки\\a»", L"«C:\\\nочень-длинное-имя-па\nпки\\a»"},
        WrapCase{"LineBreaksStay", L"Первая\nвторая строка", L"Первая\nвторая строка"}),
    [](const auto& info) { return std::string(info.param.name); });

// However the question was answered (a click, Enter, Escape, a letter), the
// box after it is as large as its text and its buttons need: not the size
// the box starts from before it fits itself.
struct AnswerCase {
    const char* name;
    std::function<void(HWND box)> answer;
    bool yes;
};

// How far a box may reach past its text, its icon and its button row.
constexpr int boxMarginAt96Dpi = 24;

class Frm2AnswerThenBox : public Frm2, public ::testing::WithParamInterface<AnswerCase> {};

RECT placeIn(HWND box, HWND control) {
    RECT place{};
    ::GetWindowRect(control, &place);
    ::MapWindowPoints(HWND_DESKTOP, box, reinterpret_cast<POINT*>(&place), 2);
    return place;
}

TEST_P(Frm2AnswerThenBox, NextBoxFitsItsText) {
    const AnswerCase& way = GetParam();
    window.show(SW_SHOW);
    ::SetForegroundWindow(window.handle());
    struct Fit {
        RECT client{}, text{}, button{};
        SIZE needed{};
    };
    std::vector<Fit> fits;
    BoxWatch watch([&](HWND box) {
        if (boxesSeen.size() == 1) return way.answer(box);
        Fit fit;
        ::GetClientRect(box, &fit.client);
        const HWND text = ::GetDlgItem(box, 0xFFFF);
        fit.text = placeIn(box, text);
        const HWND button = ::GetDlgItem(box, ::GetDlgItem(box, IDOK) != nullptr ? IDOK : IDNO);
        fit.button = placeIn(box, button);
        const HDC dc = ::GetDC(text);
        const HGDIOBJ previous = ::SelectObject(dc, reinterpret_cast<HGDIOBJ>(::SendMessageW(text, WM_GETFONT, 0, 0)));
        const std::wstring shown = textOf(text);
        RECT extent{};
        ::DrawTextW(dc, shown.c_str(), -1, &extent, DT_CALCRECT | DT_NOPREFIX | DT_EXPANDTABS);
        ::SelectObject(dc, previous);
        ::ReleaseDC(text, dc);
        fit.needed = {extent.right, extent.bottom};
        fits.push_back(fit);
        ::PostMessageW(box, WM_COMMAND, MAKEWPARAM(::GetDlgItem(box, IDOK) != nullptr ? IDOK : IDNO, BN_CLICKED), 0);
    });
    const bool yes =
        window_win32::askYesNoBox(window.handle(), L"Можно ли затереть существующий итоговый файл ddd_new.txt");
    ASSERT_EQ(yes, way.yes);
    // After Да the summary; after Нет the next press's question.
    if (yes)
        window_win32::showInfoBox(window.handle(), L"Сформировано 4 строк.");
    else
        window_win32::askYesNoBox(window.handle(), L"Можно ли затереть существующий итоговый файл ddd_new.txt");
    ASSERT_EQ(fits.size(), 1u) << "no box after the question";
    const Fit& fit = fits[0];
    EXPECT_GE(fit.text.right - fit.text.left, fit.needed.cx) << "the text is cut";
    EXPECT_GE(fit.text.bottom - fit.text.top, fit.needed.cy) << "the text is cut";
    EXPECT_LE(fit.text.bottom - fit.text.top, std::max(fit.needed.cy, 32L)) << "the text has room for more lines";
    EXPECT_LE(fit.client.bottom - fit.button.bottom, boxMarginAt96Dpi) << "room below the buttons";
    EXPECT_LE(fit.button.top - fit.text.bottom, 2 * boxMarginAt96Dpi) << "room between the text and the buttons";
    EXPECT_LE(fit.client.right - std::max(fit.text.left + fit.needed.cx, fit.button.right), 4 * boxMarginAt96Dpi)
        << "room beside the text";
    EXPECT_EQ(boxesSeen[1].text,
              yes ? L"Сформировано 4 строк." : L"Можно ли затереть существующий итоговый файл ddd_new.txt");
}

// A key as the keyboard sends it to the control with the focus.
std::function<void(HWND)> keyed(WPARAM key, wchar_t character) {
    return [key, character](HWND box) {
        const HWND focus = ::GetFocus() != nullptr && ::IsChild(box, ::GetFocus()) ? ::GetFocus() : box;
        ::PostMessageW(focus, WM_KEYDOWN, key, 1);
        if (character != 0) ::PostMessageW(focus, WM_CHAR, character, 1);
        ::PostMessageW(focus, WM_KEYUP, key, LPARAM{1} | (LPARAM{1} << 30) | (LPARAM{1} << 31));
    };
}

INSTANTIATE_TEST_SUITE_P(
    Ways, Frm2AnswerThenBox,
    ::testing::Values(
        AnswerCase{"ClickDa", [](HWND box) { ::PostMessageW(::GetDlgItem(box, IDYES), BM_CLICK, 0, 0); }, true},
        AnswerCase{"ClickNet", [](HWND box) { ::PostMessageW(::GetDlgItem(box, IDNO), BM_CLICK, 0, 0); }, false},
        AnswerCase{"Enter", keyed(VK_RETURN, L'\r'), true}, AnswerCase{"Escape", keyed(VK_ESCAPE, 0x1B), false},
        AnswerCase{"LetterDe", keyed('L', L'д'), true}, AnswerCase{"CapitalDe", keyed('L', L'Д'), true},
        AnswerCase{"LetterEn", keyed('Y', L'н'), false}),
    [](const auto& info) { return std::string(info.param.name); });

// A file step hung on a folder that stopped answering: a FUSE folder served
// by the test command (hanging_folder.sh) whose files' stat() and open()
// hang, once "armed" is in its control folder, until "released" is there
// too. The window's close asks whether to end the program without the
// folder; Да ends it at once, with the call still hung; Нет waits for the
// step and closes after the run's message. Neither file changes.
struct HungStepCase {
    const char* name;
    bool sourceHangs;  // opening the source; else the existence test of the result
    bool cancelFirst;  // Отмена before the close
    bool endNow;       // Да to the close's question
};

// The source the folder holds, beside an old result "old\r\n".
constexpr char heldSource[] = "H\r\nWP,1,a,b,c,\r\nWP,2,a,b,c,\r\n";

// Wine shows Linux's root as drive Z.
std::wstring windowsName(const std::string& linuxPath) {
    std::wstring name = L"Z:" + window_win32::widen(linuxPath);
    for (wchar_t& c : name) {
        if (c == L'/') c = L'\\';
    }
    return name;
}

bool exists(const std::wstring& path) { return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

void writeFile(const std::wstring& path, const std::string& bytes) {
    const HANDLE file = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    ::WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    ::CloseHandle(file);
    ASSERT_EQ(written, bytes.size());
}

std::string readFile(const std::wstring& path) {
    const HANDLE file = ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return "(none)";
    std::string bytes(4096, '\0');
    DWORD read = 0;
    ::ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr);
    ::CloseHandle(file);
    bytes.resize(read);
    return bytes;
}

// The progress dialog of this thread and its controls' texts.
BOOL CALLBACK findProgressDialog(HWND candidate, LPARAM found) {
    wchar_t kind[64]{};
    if (!::IsWindowVisible(candidate) || ::GetClassNameW(candidate, kind, 64) == 0 ||
        std::wstring(kind) != L"UdalenieDubley.RunProgress")
        return TRUE;
    *reinterpret_cast<HWND*>(found) = candidate;
    return FALSE;
}

BOOL CALLBACK collectText(HWND control, LPARAM texts) {
    reinterpret_cast<std::vector<std::wstring>*>(texts)->push_back(textOf(control));
    return TRUE;
}

// What the test does from inside the run's loop and the boxes' loops.
struct HungScript {
    HWND window = nullptr;
    std::wstring hungNote, released;
    bool cancelFirst = false, endNow = false;
    int stage = 0;
    std::vector<std::wstring> dialogTexts;
    bool stoppingShown = false;
};
thread_local HungScript* hungScript = nullptr;

void CALLBACK stepHungScript(HWND, UINT, UINT_PTR, DWORD) {
    HungScript& script = *hungScript;
    if (script.stage == 0) {
        HWND dialog = nullptr;
        ::EnumThreadWindows(::GetCurrentThreadId(), findProgressDialog, reinterpret_cast<LPARAM>(&dialog));
        // The program's own call is in the folder, and the dialog shows it.
        if (dialog == nullptr || !exists(script.hungNote)) return;
        script.stage = 1;
        ::EnumChildWindows(dialog, collectText, reinterpret_cast<LPARAM>(&script.dialogTexts));
        if (script.cancelFirst) {
            const HWND cancel = ::GetDlgItem(dialog, IDCANCEL);
            ::SendMessageW(cancel, BM_CLICK, 0, 0);
            std::vector<std::wstring> after;
            ::EnumChildWindows(dialog, collectText, reinterpret_cast<LPARAM>(&after));
            script.stoppingShown = !::IsWindowEnabled(cancel) && !after.empty() && after[0] == L"Удаление прерывается…";
        }
        ::PostMessageW(script.window, WM_CLOSE, 0, 0);
    } else if (script.stage == 1 && !boxesSeen.empty() && !::IsWindow(lastBox)) {
        // The question answered Нет: the folder may answer now.
        script.stage = 2;
        writeFile(script.released, "");
    }
}

// The FUSE folder of hanging_folder.sh: its files' stat() and open() hang
// once "armed" is in its control folder, until "released" is.
class OnTheHangingFolder : public Frm2 {
protected:
    void SetUp() override {
        Frm2::SetUp();
        if (IsSkipped()) return;
        const char* folder = std::getenv("DUPLICATES_HANGING_FOLDER");
        const char* control = std::getenv("DUPLICATES_HANGING_CONTROL");
        if (folder == nullptr || control == nullptr)
            GTEST_SKIP() << "needs the hanging folder of tests/window_win32/hanging_folder.sh";
        mounted_ = windowsName(folder);
        control_ = windowsName(control) + L"\\";
    }

    void TearDown() override {
        if (control_.empty()) return;
        // Whatever still hangs is let go, then the folder answers again.
        writeFile(control_ + L"released", "");
        if (exists(control_ + L"hung")) {
            for (int tries = 0; tries < 600 && !exists(control_ + L"let go"); ++tries) ::Sleep(100);
        }
        for (const wchar_t* note : {L"armed", L"released", L"hung", L"let go"})
            ::DeleteFileW((control_ + note).c_str());
    }

    std::wstring mounted_, control_;
};

class HungFileStep : public OnTheHangingFolder, public ::testing::WithParamInterface<HungStepCase> {
protected:
    void SetUp() override {
        OnTheHangingFolder::SetUp();
        if (IsSkipped()) return;
        wchar_t temporary[MAX_PATH]{};
        ::GetTempPathW(MAX_PATH, temporary);
        plain_ = std::wstring(temporary) + L"hung-step-" + std::to_wstring(::GetCurrentProcessId());
        ::CreateDirectoryW(plain_.c_str(), nullptr);
        const HungStepCase& step = GetParam();
        source_ = (step.sourceHangs ? mounted_ : plain_) + L"\\ddd.txt";
        result_ = (step.sourceHangs ? plain_ : mounted_) + L"\\ddd_new.txt";
        writeFile(step.sourceHangs ? result_ : source_, step.sourceHangs ? "old\r\n" : heldSource);
        ::SetWindowTextW(window.txtBox[0], source_.c_str());
        ::SetWindowTextW(window.txtBox[1], result_.c_str());
        // The dialog at the first look: the step is known to hang.
        timing_.dialogDelay = std::chrono::milliseconds(0);
        window.setLongRunTiming(timing_);
        writeFile(control_ + L"armed", "");
    }

    void TearDown() override {
        if (control_.empty()) return;
        OnTheHangingFolder::TearDown();
        ::DeleteFileW((plain_ + L"\\ddd.txt").c_str());
        ::DeleteFileW((plain_ + L"\\ddd_new.txt").c_str());
        ::RemoveDirectoryW(plain_.c_str());
    }

    // The folder the dialog and the question name: the hung file's.
    std::wstring hungFolder() const { return mounted_; }

    // Presses УДАЛЕНИЕ with the script and the answers in place; returns once
    // the run has ended (if the program goes on).
    void runWithTheFolderHung(HungScript& script) {
        script.window = window.handle();
        script.hungNote = control_ + L"hung";
        script.released = control_ + L"released";
        script.cancelFirst = GetParam().cancelFirst;
        script.endNow = GetParam().endNow;
        hungScript = &script;
        BoxWatch watch([this, &script](HWND box) {
            if (::GetDlgItem(box, IDYES) == nullptr) return pressOk(box);
            // Да only to the question expected: where the program ends, its
            // checks can't come back but through its status.
            const bool asExpected = boxesSeen.back().text == questionText() &&
                                    std::ranges::find(script.dialogTexts, waitingText()) != script.dialogTexts.end() &&
                                    (!script.cancelFirst || script.stoppingShown);
            if (script.endNow && !asExpected) {
                std::fprintf(stderr, "not as expected: the question \"%s\", the dialog's texts:\n",
                             window_win32::narrow(boxesSeen.back().text).c_str());
                for (const std::wstring& text : script.dialogTexts)
                    std::fprintf(stderr, "  \"%s\"\n", window_win32::narrow(text).c_str());
            }
            ::PostMessageW(::GetDlgItem(box, script.endNow && asExpected ? IDYES : IDNO), BM_CLICK, 0, 0);
        });
        const UINT_PTR timer = ::SetTimer(nullptr, 0, 10, stepHungScript);
        window.show(SW_SHOW);
        window.cmd_Click();
        ::KillTimer(nullptr, timer);
        hungScript = nullptr;
    }

    std::wstring waitingText() const { return L"Ожидание ответа папки «" + hungFolder() + L"»…"; }
    std::wstring questionText() const {
        return L"Папка «" + hungFolder() +
               L"» не отвечает. Закрыть программу, не дожидаясь её? Исходный и итоговый файлы останутся как были.";
    }

    std::wstring plain_, source_, result_;
    window_core::LongRunTiming timing_;
};

TEST_P(HungFileStep, ClosingAsksToEndTheProgramWithoutTheFolder) {
    const HungStepCase& step = GetParam();
    if (step.endNow) {
        // The program ends in the middle of the hung call: only its status
        // comes back, and what it saw on the way, on its error output.
        EXPECT_EXIT(
            {
                HungScript script;
                runWithTheFolderHung(script);
                // Not ended: the run went the ordinary way.
                std::fputs("the program did not end at once\n", stderr);
                std::exit(3);
            },
            ::testing::ExitedWithCode(0), "");
        // Right after the end, the call the program made still hung.
        EXPECT_TRUE(exists(control_ + L"hung"));
        EXPECT_FALSE(exists(control_ + L"let go")) << "the hung call had returned before the program ended";
    } else {
        HungScript script;
        runWithTheFolderHung(script);
        ASSERT_EQ(script.stage, 2) << "the run ended before the close's question was answered";
        ASSERT_EQ(boxesSeen.size(), 2u);
        EXPECT_EQ(boxesSeen[0].text, questionText());
        EXPECT_EQ(boxesSeen[1].text, L"Удаление прервано. В итоговый файл «" + result_ + L"» ничего не записано.");
        EXPECT_FALSE(::IsWindow(window.handle())) << "the window stayed after the run's message";
        EXPECT_NE(std::ranges::find(script.dialogTexts, waitingText()), script.dialogTexts.end());
        if (step.cancelFirst) {
            EXPECT_TRUE(script.stoppingShown);
        }
    }
    writeFile(control_ + L"released", "");
    for (int tries = 0; tries < 600 && !exists(control_ + L"let go"); ++tries) ::Sleep(100);
    ::DeleteFileW((control_ + L"armed").c_str());
    EXPECT_EQ(readFile(result_), "old\r\n");
    EXPECT_EQ(readFile(source_), heldSource);
}

INSTANTIATE_TEST_SUITE_P(Steps, HungFileStep,
                         ::testing::Values(HungStepCase{"OpeningTheSourceCancelledThenDa", true, true, true},
                                           HungStepCase{"TheResultsExistenceTestDa", false, false, true},
                                           HungStepCase{"OpeningTheSourceCancelledThenNet", true, true, false},
                                           HungStepCase{"TheResultsExistenceTestNet", false, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The same on a real share that stopped answering: the FUSE folder of
// hanging_folder.sh, whose files' stat() and open() hang once "armed" is
// there. The look at the typed file hangs in Windows' own call; the dialog
// comes all the same, in the working folder.
class HungShareChooser : public OnTheHangingFolder {
protected:
    void SetUp() override {
        OnTheHangingFolder::SetUp();
        if (IsSkipped()) return;
        writeFile(control_ + L"armed", "");
    }
};

TEST_F(HungShareChooser, CtrlOOpensTheDialogWhileTheShareHangs) {
    const std::wstring typed = mounted_ + L"\\ddd.txt";
    const ChooserSeen seen =
        ctrlOInTheSource(window, typed, [&] { return exists(control_ + L"hung") && !exists(control_ + L"let go"); });
    ASSERT_EQ(seen.dialogs, 1u) << "no file dialog came";
    EXPECT_TRUE(seen.hangingWhenOpen) << "the dialog waited for the share";
    if (!seen.folder.empty()) {
        EXPECT_EQ(seen.folder, workingFolder());
    }
    EXPECT_EQ(textOf(window.txtBox[0]), typed);
}

}  // namespace
