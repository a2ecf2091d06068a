// The main window's behaviour without a toolkit: the presenter behind a fake
// window. The check box's rule, the wait cursor, every file step and the
// long part off the window's thread, when the progress dialog comes and what
// it shows, the ways to stop a run, a close during a run or a hung step, and
// the failure report. The test holds the run at its block boundaries and
// file steps and sets the clock the dialog goes by, so nothing here depends
// on the machine's speed.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "fake_port.h"
#include "support/held_presenter.h"
#include "oracle/simple_removal.h"
#include "removal/system/system.h"
#include "support/temp_folder.h"
#include "texts/failure_texts.h"
#include "texts/dialog_texts.h"

namespace {

using namespace std::chrono_literals;
using testing_support::HeldPresenter;
using testing_support::readFile;
using testing_support::TempFolder;
using testing_support::writeFile;
using window_core::BoxState;
using window_core::Clock;
using window_core_tests::FakePort;

// Eight read blocks and a little more; keys repeat, so some records are dropped.
std::string longSource() {
    std::string source = "HEADER\r\n";
    for (int number = 1; source.size() < 8 * (std::size_t{1} << 18) + 1000; ++number)
        source += "WP," + std::to_string(number) + ",k" + std::to_string(number % 7000) + ",c,d,some tail\r\n";
    return source;
}

const std::string& theLongSource() {
    static const std::string source = longSource();
    return source;
}

const oracle::Outcome& theLongOutcome() {
    static const oracle::Outcome outcome = oracle::removeDuplicates(theLongSource());
    return outcome;
}

std::string utf8(const std::filesystem::path& path) { return removal::system::displayName(path); }

std::size_t positionOf(const std::vector<std::string>& shown, const std::string& entry) {
    return static_cast<std::size_t>(std::ranges::find(shown, entry) - shown.begin());
}

std::size_t lastPositionOf(const std::vector<std::string>& shown, const std::string& entry) {
    const auto found = std::find(shown.rbegin(), shown.rend(), entry);
    return found == shown.rend() ? shown.size() : static_cast<std::size_t>(shown.rend() - found - 1);
}

class PresenterTest : public ::testing::Test {
protected:
    void SetUp() override {
        writeFile(source(), theLongSource());
        port.paths[0] = utf8(source());
        port.paths[1] = utf8(result());
        timing.now = [this] { return fakeNow; };
        presenter.setLongRunTiming(timing);
    }

    std::filesystem::path source() const { return folder / "ddd.txt"; }
    std::filesystem::path result() const { return folder / "ddd_new.txt"; }
    std::string folderShown() const { return utf8(folder.path()); }
    std::string summary() const {
        return "info: Сформировано " + std::to_string(theLongOutcome().kept + 2) + " строк.";
    }
    std::string cancelled() const {
        return "info: Удаление прервано. Итоговый файл «" + port.paths[1] + "» не изменён.";
    }
    std::string nothingWritten() const {
        return "info: Удаление прервано. В итоговый файл «" + port.paths[1] + "» ничего не записано.";
    }
    void dialogAfter(std::chrono::milliseconds delay) {
        timing.dialogDelay = delay;
        presenter.setLongRunTiming(timing);
    }

    TempFolder folder;
    FakePort port;
    HeldPresenter presenter{port};
    window_core::LongRunTiming timing;
    Clock::time_point fakeNow = Clock::time_point{} + 1h;
};

// The box's three states, as the command takes them: checked and greyed both
// overwrite without asking.
struct BoxCase {
    const char* name;
    BoxState box;
    removal::OverwriteRule rule;
};

class PresenterBox : public PresenterTest, public ::testing::WithParamInterface<BoxCase> {};

TEST_P(PresenterBox, DecidesWhetherTheOverwriteIsAsked) {
    const BoxCase& c = GetParam();
    port.box = c.box;
    EXPECT_EQ(presenter.overwriteWithoutAsking(), c.rule);
    writeFile(result(), "old\r\n");
    presenter.blockGate.openWide();
    port.answers = {true};
    presenter.press();
    std::vector<std::string> expected;
    if (c.rule == removal::OverwriteRule::Ask)
        expected.push_back("ask: Можно ли затереть существующий итоговый файл " + port.paths[1]);
    expected.push_back(summary());
    EXPECT_EQ(port.messages(), expected);
    EXPECT_EQ(readFile(result()), theLongOutcome().result);
}

INSTANTIATE_TEST_SUITE_P(States, PresenterBox,
                         ::testing::Values(BoxCase{"Clear", BoxState::Clear, removal::OverwriteRule::Ask},
                                           BoxCase{"Checked", BoxState::Checked, removal::OverwriteRule::WithoutAsking},
                                           BoxCase{"Greyed", BoxState::Greyed, removal::OverwriteRule::WithoutAsking}),
                         [](const auto& info) { return std::string(info.param.name); });

// A click gives checked and clear in turn; a greyed box becomes checked.
TEST(BoxClick, TogglesTwoStatesAndChecksAGreyedBox) {
    EXPECT_EQ(window_core::clickedBoxState(BoxState::Clear), BoxState::Checked);
    EXPECT_EQ(window_core::clickedBoxState(BoxState::Checked), BoxState::Clear);
    EXPECT_EQ(window_core::clickedBoxState(BoxState::Greyed), BoxState::Checked);
}

// A short run looks as it always did: the wait cursor, then the summary,
// every question and message under the ordinary arrow; no dialog. Each file
// step and the long part ran off the window's thread.
TEST_F(PresenterTest, AShortRunShowsTheWaitCursorAndNoDialog) {
    writeFile(result(), "old\r\n");
    presenter.blockGate.openWide();
    port.answers = {true};
    presenter.press();
    const std::vector<std::string> expected{
        "cursor: wait", "cursor: arrow", "ask: Можно ли затереть существующий итоговый файл " + port.paths[1],
        "cursor: wait", "cursor: arrow", summary(),
        "cursor: wait", "cursor: arrow"};
    EXPECT_EQ(port.shown, expected);
    EXPECT_EQ(presenter.stepsOnTheWindowsThread, (std::vector<bool>{false, false, false}));
    EXPECT_EQ(presenter.longRuns, 1);
    EXPECT_FALSE(presenter.running());
}

// The progress dialog comes only once the run has lasted the delay on the
// clock the test sets; it names the source without its folder, takes the
// wait cursor's place, and shows how much has been read.
TEST_F(PresenterTest, TheDialogComesAfterTheDelayAndShowsTheShareRead) {
    bool noDialogJustBefore = false;
    bool waitCursorBefore = false;
    int turnsAtAlmost = 0;
    port.then([&] { return presenter.blockGate.holding(); },
              [&] {
                  waitCursorBefore = port.waitCursor;
                  fakeNow += 999ms;
                  turnsAtAlmost = port.turns;
              });
    port.then([&] { return port.turns >= turnsAtAlmost + 4; },
              [&] {
                  noDialogJustBefore = !port.dialogOpen;
                  fakeNow += 1ms;
              });
    port.then([&] { return port.dialogOpen; }, [&] { presenter.blockGate.allow(3); });
    port.then(
        [&] {
            return presenter.blockGate.holding() && !port.readings.empty() &&
                   port.readings.back().bytesConsumed == std::uint64_t{3} << 18;
        },
        [&] { presenter.blockGate.openWide(); });
    presenter.press();
    EXPECT_TRUE(port.scriptDone());
    EXPECT_TRUE(waitCursorBefore);
    EXPECT_TRUE(noDialogJustBefore);
    const auto open = positionOf(port.shown, "dialog: open ddd.txt | ");
    ASSERT_LT(open, port.shown.size());
    EXPECT_EQ(port.shown.at(open - 1), "cursor: arrow") << "the dialog takes the wait cursor's place";
    EXPECT_EQ(port.readings.front().bytesConsumed, 0u);
    EXPECT_EQ(port.readings.front().sourceSize, 0u) << "nothing read yet: a busy bar";
    EXPECT_EQ(port.readings.back().sourceSize, theLongSource().size());
    ASSERT_GE(port.shown.size(), 6u);
    const std::vector<std::string> end(port.shown.end() - 6, port.shown.end());
    EXPECT_EQ(end, (std::vector<std::string>{"dialog: close", "cursor: wait", "cursor: arrow", summary(),
                                             "cursor: wait", "cursor: arrow"}));
    EXPECT_EQ(readFile(result()), theLongOutcome().result);
}

// The speed and the time left come once two seconds of reading have passed,
// a block a second on the test's clock.
TEST_F(PresenterTest, TheDialogTellsThePaceByTheClock) {
    dialogAfter(0ms);
    std::string paceAfterOneSecond = "unseen";
    const auto readAt = [&](std::uint64_t blocks) {
        return presenter.blockGate.holding() && port.readings.back().bytesConsumed == (blocks << 18);
    };
    port.then([&] { return port.dialogOpen && presenter.blockGate.holding(); }, [&] { presenter.blockGate.allow(1); });
    port.then([&] { return readAt(1); },
              [&] {
                  fakeNow += 1s;
                  presenter.blockGate.allow(1);
              });
    port.then([&] { return readAt(2); },
              [&] {
                  paceAfterOneSecond = port.readings.back().paceText;
                  fakeNow += 1s;
                  presenter.blockGate.allow(1);
              });
    port.then([&] { return readAt(3) && !port.readings.back().paceText.empty(); },
              [&] { presenter.blockGate.openWide(); });
    presenter.press();
    EXPECT_TRUE(port.scriptDone());
    EXPECT_EQ(paceAfterOneSecond, "");
    // With the third block read: 256 KiB a second; 1,25 MiB and a little
    // more left: six seconds. (A look between the clock's step and that
    // block sees one block in two seconds, and says so.)
    const auto paced = std::ranges::find_if(
        port.readings, [](const auto& r) { return !r.paceText.empty() && r.bytesConsumed == std::uint64_t{3} << 18; });
    ASSERT_NE(paced, port.readings.end());
    EXPECT_EQ(paced->paceText, "256 КБ/с, осталось около 6 с");
}

// Отмена (or Escape, or the dialog's close: the window sends them all as
// stopAsked) or a close of the window stops the long part at its next
// block: nothing is changed, and the program goes on, or the window closes
// after the message.
struct StopCase {
    const char* name;
    bool byClosingTheWindow;
};

class PresenterStop : public PresenterTest, public ::testing::WithParamInterface<StopCase> {};

TEST_P(PresenterStop, EndsTheRunChangingNothing) {
    dialogAfter(0ms);
    bool closedAtOnce = true;
    port.then([&] { return port.dialogOpen && presenter.blockGate.holding(); }, [&] { presenter.blockGate.allow(2); });
    port.then([&] { return presenter.consumedAtLastBlock > 0 && presenter.blockGate.holding(); },
              [&] {
                  if (GetParam().byClosingTheWindow)
                      closedAtOnce = presenter.closeAsked();
                  else
                      presenter.stopAsked();
                  presenter.blockGate.openWide();
              });
    presenter.press();
    EXPECT_TRUE(port.scriptDone());
    EXPECT_EQ(presenter.consumedAtLastBlock, std::uint64_t{3} << 18);
    EXPECT_EQ(port.messages(), std::vector<std::string>{cancelled()});
    // The dialog of the long part (each file step had one too) said so until
    // the run had stopped.
    EXPECT_EQ(std::ranges::count(port.shown, "dialog: stopping"), 1);
    EXPECT_LT(positionOf(port.shown, "dialog: stopping"), lastPositionOf(port.shown, "dialog: close"));
    EXPECT_LT(lastPositionOf(port.shown, "dialog: close"), positionOf(port.shown, cancelled()));
    EXPECT_FALSE(std::filesystem::exists(result())) << "nothing where there was nothing";
    EXPECT_EQ(readFile(source()), theLongSource());
    if (GetParam().byClosingTheWindow) {
        EXPECT_FALSE(closedAtOnce) << "never in the middle of a run";
        EXPECT_EQ(port.shown.back(), "close") << "closes once the message is dismissed";
        return;
    }
    EXPECT_EQ(std::ranges::count(port.shown, "close"), 0);
    // And the next run works as ever.
    port.shown.clear();
    presenter.press();
    EXPECT_EQ(port.messages(), std::vector<std::string>{summary()});
    EXPECT_EQ(readFile(result()), theLongOutcome().result);
    EXPECT_EQ(presenter.longRuns, 2);
}

INSTANTIATE_TEST_SUITE_P(Ways, PresenterStop,
                         ::testing::Values(StopCase{"TheDialogsCancel", false}, StopCase{"ClosingTheWindow", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A file step hangs (opening the source, the existence test, creating the
// result), as on a dead share: the wait cursor stays, the dialog comes after
// the delay naming the folder it waits on, and then Отмена, or a close of
// the window answered Да (end at once) or Нет (wait as Отмена does). The run
// ends once the step returns, with nothing written.
enum class HungAction { Cancel, CloseDa, CloseNet };

struct HungCase {
    const char* name;
    int step;
    HungAction action;
};

class PresenterHungStep : public PresenterTest, public ::testing::WithParamInterface<HungCase> {};

TEST_P(PresenterHungStep, EndsTheRunOnceTheStepReturns) {
    const HungCase& c = GetParam();
    writeFile(result(), "old\r\n");
    presenter.holdFileStep = c.step;
    presenter.blockGate.openWide();
    if (c.step == 3) port.answers.push_back(true);  // the overwrite question comes before the creation
    if (c.action != HungAction::Cancel) port.answers.push_back(c.action == HungAction::CloseDa);
    bool waitCursorWhileHung = false;
    bool noDialogYet = false;
    std::size_t messagesWhenHung = 99;
    bool closedAtOnce = true;
    port.then([&] { return presenter.stepGate.holding(); },
              [&] {
                  waitCursorWhileHung = port.waitCursor;
                  noDialogYet = !port.dialogOpen;
                  messagesWhenHung = port.messages().size();
                  fakeNow += 1s;
              });
    port.then([&] { return port.dialogOpen; },
              [&] {
                  if (c.action == HungAction::Cancel)
                      presenter.stopAsked();
                  else
                      closedAtOnce = presenter.closeAsked();
                  presenter.stepGate.openWide();
              });
    presenter.press();
    EXPECT_TRUE(port.scriptDone());
    EXPECT_TRUE(waitCursorWhileHung);
    EXPECT_TRUE(noDialogYet);
    EXPECT_EQ(messagesWhenHung, c.step == 3 ? 1u : 0u);
    const std::string waitsOn = folderShown();
    const auto open = positionOf(port.shown, "dialog: open ddd.txt | " + waitsOn);
    const auto close = positionOf(port.shown, "dialog: close");
    ASSERT_LT(open, close);
    // The dialog took the wait cursor's place; a question meanwhile didn't
    // bring it back over the dialog.
    EXPECT_EQ(std::count(port.shown.begin() + static_cast<std::ptrdiff_t>(open),
                         port.shown.begin() + static_cast<std::ptrdiff_t>(close), "cursor: wait"),
              0);
    std::vector<std::string> messages = port.messages();
    if (c.step == 3) messages.erase(messages.begin());
    const std::string question = "ask: " + texts::closeWhileWaitingText(waitsOn);
    if (c.action == HungAction::Cancel) {
        EXPECT_EQ(messages, std::vector<std::string>{nothingWritten()});
    } else {
        EXPECT_EQ(messages, (std::vector<std::string>{question, nothingWritten()}));
    }
    const bool endedAtOnce = std::ranges::count(port.shown, "end at once") == 1;
    EXPECT_EQ(endedAtOnce, c.action == HungAction::CloseDa);
    if (endedAtOnce) {
        EXPECT_EQ(port.shown.at(positionOf(port.shown, question) + 1), "end at once");
    } else {
        EXPECT_LT(positionOf(port.shown, "dialog: stopping"), close);
    }
    if (c.action != HungAction::Cancel) {
        EXPECT_FALSE(closedAtOnce);
        EXPECT_EQ(port.shown.back(), "close");
    } else {
        EXPECT_EQ(std::ranges::count(port.shown, "close"), 0);
    }
    EXPECT_EQ(readFile(result()), "old\r\n");
    EXPECT_EQ(readFile(source()), theLongSource());
    EXPECT_EQ(presenter.longRuns, 0);
}

INSTANTIATE_TEST_SUITE_P(Steps, PresenterHungStep,
                         ::testing::Values(HungCase{"OpeningTheSourceCancelled", 1, HungAction::Cancel},
                                           HungCase{"TheExistenceTestCancelled", 2, HungAction::Cancel},
                                           HungCase{"CreatingTheResultCancelled", 3, HungAction::Cancel},
                                           HungCase{"OpeningTheSourceClosedDa", 1, HungAction::CloseDa},
                                           HungCase{"TheExistenceTestClosedNet", 2, HungAction::CloseNet},
                                           HungCase{"CreatingTheResultClosedDa", 3, HungAction::CloseDa},
                                           HungCase{"CreatingTheResultClosedNet", 3, HungAction::CloseNet}),
                         [](const auto& info) { return std::string(info.param.name); });

// A failure inside the long part, on the run's thread, reaches the one
// failure report on the window's thread, after the dialog has gone and
// under the ordinary arrow; the program then ends.
TEST_F(PresenterTest, AFailureInTheRunIsReportedAndEndsTheProgram) {
    dialogAfter(0ms);
    const std::filesystem::path bad = folder / "bad.txt";
    writeFile(bad, theLongSource() + "WP,too,few\r\n");
    port.paths[0] = utf8(bad);
    presenter.blockGate.openWide();
    presenter.press();
    const std::vector<std::string> messages = port.messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].starts_with("failure: " +
                                        std::string(texts::failureKindTitle(removal::FailureKind::RecordTooFewFields))))
        << messages[0];
    EXPECT_NE(messages[0].find("bad.txt"), std::string::npos) << messages[0];
    EXPECT_TRUE(messages[0].ends_with(texts::programWillCloseText)) << messages[0];
    EXPECT_LT(positionOf(port.shown, "dialog: close"), positionOf(port.shown, messages[0]));
    EXPECT_EQ(port.shown.back(), "end after failure");
    EXPECT_FALSE(port.waitCursor);
    EXPECT_FALSE(presenter.running());
}

// A press during a run starts nothing: the session runs one at a time.
TEST_F(PresenterTest, APressDuringARunStartsNothing) {
    port.then([&] { return presenter.blockGate.holding(); },
              [&] {
                  presenter.press();
                  presenter.blockGate.openWide();
              });
    presenter.press();
    EXPECT_TRUE(port.scriptDone());
    EXPECT_EQ(presenter.longRuns, 1);
    EXPECT_EQ(port.messages(), std::vector<std::string>{summary()});
}

}  // namespace
