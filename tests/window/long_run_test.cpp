// A long run seen from the window: the progress dialog only once the run has
// lasted a while, the share read growing, the three ways to cancel, the window
// taking no input meanwhile and still processing events, and closing the
// window during a run. The test holds the run at its block boundaries and
// sets the clock the dialog goes by, so nothing here depends on the machine's
// speed.
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include <unistd.h>

#include "modal_answerer.h"
#include "oracle/simple_removal.h"
#include "support/qt_skip.h"
#include "window/application.h"
#include "window/frm2.h"
#include "window/run_progress_dialog.h"

using testing_support::ModalAnswerer;
using window::RunProgressDialog;

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// Holds the run at every block boundary until the test lets it pass: a read
// as slow as the test wants.
class BlockGate {
public:
    void allow(int blocks) {
        std::lock_guard lock(mutex_);
        allowed_ += blocks;
        changed_.notify_all();
    }
    void openWide() {
        std::lock_guard lock(mutex_);
        open_ = true;
        changed_.notify_all();
    }
    bool holding() const {
        std::lock_guard lock(mutex_);
        return holding_;
    }
    // Lets the run pass once if it is waiting and nothing lets it pass yet;
    // says whether it did.
    bool letThroughIfHeld() {
        std::lock_guard lock(mutex_);
        if (!holding_ || open_ || allowed_ > 0) return false;
        allowed_ = 1;
        changed_.notify_all();
        return true;
    }
    int passes() const {
        std::lock_guard lock(mutex_);
        return passes_;
    }
    // On the run's thread. Never holds longer than 30 s, so that a broken test
    // still ends.
    void pass() {
        std::unique_lock lock(mutex_);
        holding_ = true;
        changed_.wait_for(lock, 30s, [this] { return open_ || allowed_ > 0; });
        if (allowed_ > 0) --allowed_;
        holding_ = false;
        ++passes_;
    }

private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    int passes_ = 0;
    int allowed_ = 0;
    bool open_ = false;
    bool holding_ = false;
};

// The main window with its run slowed down: held at the gate, and asleep for
// a while, at every block.
class SlowWindow : public window::frm2 {
public:
    BlockGate gate;
    std::chrono::milliseconds sleepPerBlock{0};
    std::atomic<std::uint64_t> consumedAtLastBlock{0};
    int longRuns = 0;

    // The file step with this number (from 1) is held at `stepGate` before
    // it does its work, as a call into a dead mount would hang; 0: none.
    BlockGate stepGate;
    int holdFileStep = 0;
    int fileSteps = 0;

    bool runFileStep(const std::function<void()>& step, const std::string& folder) override {
        const int number = ++fileSteps;
        return frm2::runFileStep(
            [&] {
                if (number == holdFileStep) stepGate.pass();
                step();
            },
            folder);
    }

    void runLong(const std::function<void(removal::RunProgress&)>& work) override {
        ++longRuns;
        frm2::runLong([&](removal::RunProgress& shown) {
            Slowed slowed(shown, *this);
            work(slowed);
        });
    }

private:
    struct Slowed : removal::RunProgress {
        Slowed(removal::RunProgress& shown, SlowWindow& window) : shown(shown), window(window) {}
        bool blockRead(std::uint64_t bytesConsumed, std::uint64_t sourceSize) override {
            window.gate.pass();
            std::this_thread::sleep_for(window.sleepPerBlock);
            window.consumedAtLastBlock = bytesConsumed;
            return shown.blockRead(bytesConsumed, sourceSize);
        }
        removal::RunProgress& shown;
        SlowWindow& window;
    };
};

// Steps a test takes while a run goes on (the click on the button returns
// only when the run and its messages are over): each waits for its condition,
// then acts.
class RunScript : public QObject {
public:
    RunScript() {
        connect(&poll_, &QTimer::timeout, this, [this] {
            if (next_ < steps_.size() && steps_[next_].first()) steps_[next_++].second();
        });
        poll_.start(5);
    }
    void then(std::function<bool()> ready, std::function<void()> act) { steps_.emplace_back(std::move(ready), std::move(act)); }
    bool finished() const { return next_ == steps_.size(); }
    std::size_t stepsDone() const { return next_; }

private:
    std::vector<std::pair<std::function<bool()>, std::function<void()>>> steps_;
    std::size_t next_ = 0;
    QTimer poll_;
};

QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Eight read blocks and a little more; keys repeat, so some records are dropped.
std::string longSource() {
    std::string source = "HEADER\r\n";
    for (int number = 1; source.size() < 8 * (std::size_t{1} << 18) + 1000; ++number)
        source += "WP," + std::to_string(number) + ",k" + std::to_string(number % 7000) + ",c,d,some tail\r\n";
    return source;
}

// Calls back whenever a widget of the type is shown.
template <typename Shown>
class WhenShown : public QObject {
public:
    explicit WhenShown(std::function<void()> callback) : callback_(std::move(callback)) { qApp->installEventFilter(this); }
    ~WhenShown() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && qobject_cast<Shown*>(watched) != nullptr) callback_();
        return false;
    }

private:
    std::function<void()> callback_;
};

// The longest pause between the window thread's turns, looked at every 5 ms.
class EventGaps : public QObject {
public:
    EventGaps() {
        connect(&ticker_, &QTimer::timeout, this, [this] {
            longest = std::max(longest, sinceLast_.restart());
            ++ticks;
        });
        sinceLast_.start();
        ticker_.start(5);
    }
    qint64 longest = 0;
    int ticks = 0;

private:
    QElapsedTimer sinceLast_;
    QTimer ticker_;
};

// Counts the progress dialogs shown.
struct DialogShows {
    int count = 0;
    WhenShown<RunProgressDialog> watch{[this] { ++count; }};
};

}  // namespace

class LongRunTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir folder;
    std::string source = longSource();
    oracle::Outcome full = oracle::removeDuplicates(source);  // the whole run's result, worked out once
    Clock::time_point fakeNow = Clock::time_point{} + 1h;
    int clockReads = 0;

    QString sourcePath() const { return folder.filePath(QStringLiteral("ddd.txt")); }
    QString resultPath() const { return folder.filePath(QStringLiteral("ddd_new.txt")); }

    // `dialogDelay` 0: the dialog comes at the first look.
    // A window whose run will hang at file step `step` (from 1) until the
    // test lets it go, beside an old result "old\r\n".
    std::unique_ptr<SlowWindow> windowHeldAtFileStep(int step) {
        QFile old(resultPath());
        if (!old.open(QIODevice::WriteOnly) || old.write("old\r\n") != 5) qFatal("the old result can't be written");
        old.close();
        auto window = openWindow();
        window->holdFileStep = step;
        window->gate.openWide();
        return window;
    }

    std::unique_ptr<SlowWindow> openWindow(std::chrono::milliseconds dialogDelay = 1000ms) {
        auto window = std::make_unique<SlowWindow>();
        window->txtBox[0]->setText(sourcePath());
        window->txtBox[1]->setText(resultPath());
        window::LongRunTiming timing;
        timing.now = [this] {
            ++clockReads;
            return fakeNow;
        };
        timing.dialogDelay = dialogDelay;
        window->setLongRunTiming(timing);
        window->show();
        window->activateWindow();
        [&] { QVERIFY(QTest::qWaitForWindowExposed(window.get())); }();
        return window;
    }
    static RunProgressDialog* dialogOf(QWidget* window) { return window->findChild<RunProgressDialog*>(); }
    static bool dialogShown(QWidget* window) { return dialogOf(window) != nullptr && dialogOf(window)->isVisible(); }

    QString cancelMessage() const {
        return QStringLiteral("Удаление прервано. Итоговый файл «%1» не изменён.").arg(resultPath());
    }

private slots:
    void initTestCase() {
        window::installRussianTranslation(*qApp);
        QVERIFY(folder.isValid());
        QFile file(sourcePath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(source.data(), static_cast<qint64>(source.size()));
    }
    void init() {
        QFile::remove(resultPath());
        fakeNow = Clock::time_point{} + 1h;
        clockReads = 0;
    }

    void dialogComesOnlyAfterTheDelayAndShowsTheShareRead() {
        auto window = openWindow();
        ModalAnswerer answerer({QMessageBox::Ok}, 60000);
        RunScript script;
        bool waitCursorBeforeDialog = false;
        bool noDialogJustBeforeTheDelay = false;
        int firstValue = -1;
        int laterValue = -1;
        struct Seen {
            QString title, text, button;
            Qt::WindowModality modality = Qt::NonModal;
            bool activeWindow = false, overrideCursor = true, arrowOverDialog = false, waitOverWindow = false;
        } seen;
        int clockReadsAtAlmost = 0;
        script.then([&] { return window->gate.holding(); },
                    [&] {
                        waitCursorBeforeDialog = QGuiApplication::overrideCursor() != nullptr &&
                                                 QGuiApplication::overrideCursor()->shape() == Qt::WaitCursor;
                        fakeNow += 999ms;
                        clockReadsAtAlmost = clockReads;
                    });
        // A few looks at the clock later, still no dialog.
        script.then([&] { return clockReads >= clockReadsAtAlmost + 4; },
                    [&] {
                        noDialogJustBeforeTheDelay = dialogOf(window.get()) == nullptr;
                        fakeNow += 1ms;
                    });
        script.then([&] { return dialogShown(window.get()); },
                    [&] {
                        RunProgressDialog* dialog = dialogOf(window.get());
                        seen.title = dialog->windowTitle();
                        seen.text = dialog->text->text();
                        seen.button = dialog->cancel->text();
                        seen.modality = dialog->windowModality();
                        seen.overrideCursor = QGuiApplication::overrideCursor() != nullptr;
                        seen.arrowOverDialog = dialog->cursor().shape() == Qt::ArrowCursor;
                        auto* cover = window->findChild<QWidget*>(QStringLiteral("waitCursorCover"));
                        seen.waitOverWindow = cover != nullptr && cover->isVisible() &&
                                              cover->geometry() == window->rect() &&
                                              cover->cursor().shape() == Qt::WaitCursor;
                        firstValue = dialog->bar->value();
                        window->gate.allow(3);
                    });
        // Three blocks of eight and a bit, in tenths of a per cent.
        const int threeBlocks = static_cast<int>((std::uint64_t{3} << 18) * 1000 / source.size());
        script.then([&] { return window->gate.holding() && dialogOf(window.get())->bar->value() == threeBlocks; },
                    [&] {
                        laterValue = dialogOf(window.get())->bar->value();
                        // Activation comes through the event queue: looked at a step later.
                        seen.activeWindow = QApplication::activeWindow() == dialogOf(window.get());
                        window->gate.openWide();
                    });
        QTest::mouseClick(window->cmd, Qt::LeftButton);

        QVERIFY(script.finished());
        QVERIFY(waitCursorBeforeDialog);
        QVERIFY(noDialogJustBeforeTheDelay);
        QCOMPARE(seen.title, QStringLiteral("Удаление дублей"));
        QVERIFY(!seen.text.isEmpty());
        QCOMPARE(seen.button, QStringLiteral("Отмена"));
        // Not modal, so that the main window's close reaches it (the run
        // blocks the main window's input itself), yet the one in front.
        QCOMPARE(seen.modality, Qt::NonModal);
        QVERIFY(seen.activeWindow);
        QVERIFY2(!seen.overrideCursor, "the wait cursor must not stand over the dialog");
        QVERIFY(seen.arrowOverDialog);
        QVERIFY(seen.waitOverWindow);
        QCOMPARE(firstValue, 0);
        QCOMPARE(laterValue, threeBlocks);

        QCOMPARE(answerer.seen.size(), 1);
        QCOMPARE(answerer.seen.first().text,
                 QStringLiteral("Сформировано %1 строк.").arg(full.kept + 2));
        QVERIFY(!answerer.seen.first().waitCursorShown);
        QCOMPARE(readAll(resultPath()).toStdString(), full.result);
        QVERIFY(dialogOf(window.get()) == nullptr);
        QVERIFY(window->findChild<QWidget*>(QStringLiteral("waitCursorCover")) == nullptr);
    }

    // The dialog names the source and says how much of it has been read;
    // the speed and the time left come once two seconds of reading have
    // passed on the clock the test sets, a block a second.
    void dialogSaysHowFarWithTheTestsClock() {
        auto window = openWindow(0ms);
        ModalAnswerer answerer({QMessageBox::Ok}, 60000);
        RunScript script;
        QString headline, waiting, paceAfterOneSecond, paceSeen;
        bool busyBeforeTheFirstBlock = false;
        const auto amountIs = [&](const char* text) {
            return window->gate.holding() && dialogOf(window.get()) != nullptr &&
                   dialogOf(window.get())->amount->text() == QString::fromUtf8(text);
        };
        script.then([&] { return dialogShown(window.get()) && window->gate.holding(); },
                    [&] {
                        RunProgressDialog* dialog = dialogOf(window.get());
                        headline = dialog->text->text();
                        waiting = dialog->amount->text();
                        busyBeforeTheFirstBlock = dialog->bar->maximum() == 0;
                        window->gate.allow(1);
                    });
        script.then([&] { return amountIs("Прочитано 256 КБ из 2,0 МБ"); },
                    [&] {
                        fakeNow += 1s;
                        window->gate.allow(1);
                    });
        script.then([&] { return amountIs("Прочитано 512 КБ из 2,0 МБ"); },
                    [&] {
                        paceAfterOneSecond = dialogOf(window.get())->pace->text();
                        fakeNow += 1s;
                        window->gate.allow(1);
                    });
        script.then([&] { return amountIs("Прочитано 768 КБ из 2,0 МБ") && !dialogOf(window.get())->pace->text().isEmpty(); },
                    [&] {
                        paceSeen = dialogOf(window.get())->pace->text();
                        window->gate.openWide();
                    });
        QTest::mouseClick(window->cmd, Qt::LeftButton);
        QVERIFY(script.finished());
        QCOMPARE(headline, QStringLiteral("Идёт удаление дублей из файла «ddd.txt»."));
        QCOMPARE(waiting, QStringLiteral("Ожидание ответа файловой системы…"));
        QVERIFY(busyBeforeTheFirstBlock);
        QVERIFY2(paceAfterOneSecond.isEmpty(), qPrintable(paceAfterOneSecond));
        // 256 KiB a second; 1,25 MiB and a little more left: six seconds.
        QCOMPARE(paceSeen, QStringLiteral("256 КБ/с, осталось около 6 с"));
        QCOMPARE(answerer.seen.size(), 1);
    }

    // A click on the window during a run activates it, as a desktop does;
    // Escape then goes wherever the keyboard is.
    static void escapeAfterAClickOnTheWindow(QWidget* window) {
        QTest::mouseClick(window, Qt::LeftButton, {}, QPoint(5, 5));
        window->activateWindow();
        QApplication::setActiveWindow(window);
        QWidget* keyboard = QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : window;
        QTest::keyClick(keyboard, Qt::Key_Escape);
    }

    void cancelEndsTheRunChangingNothingAndTheProgramGoesOn_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("button") << "button";
        QTest::newRow("Escape") << "Escape";
        QTest::newRow("closing the dialog") << "close";
        QTest::newRow("Escape after a click on the window") << "click, Escape";
    }
    void cancelEndsTheRunChangingNothingAndTheProgramGoesOn() {
        QFETCH(QString, how);
        auto window = openWindow(0ms);
        std::uint64_t consumedAtStop = 0;
        bool stoppingShown = false;
        {
            ModalAnswerer answerer({QMessageBox::Ok}, 60000);
            RunScript script;
            script.then([&] { return dialogShown(window.get()) && window->gate.holding(); },
                        [&] { window->gate.allow(2); });
            script.then([&] { return window->consumedAtLastBlock > 0 && window->gate.holding(); },
                        [&] {
                            RunProgressDialog* dialog = dialogOf(window.get());
                            if (how == "button")
                                QTest::mouseClick(dialog->cancel, Qt::LeftButton);
                            else if (how == "Escape")
                                QTest::keyClick(dialog, Qt::Key_Escape);
                            else if (how == "click, Escape")
                                escapeAfterAClickOnTheWindow(window.get());
                            else
                                dialog->close();
                            // Up until the run has stopped, saying so.
                            stoppingShown = dialog->isVisible() && !dialog->cancel->isEnabled() &&
                                            dialog->text->text().contains(QStringLiteral("прерыва"));
                            window->gate.openWide();
                        });
            QTest::mouseClick(window->cmd, Qt::LeftButton);
            consumedAtStop = window->consumedAtLastBlock;

            QVERIFY(script.finished());
            QVERIFY(stoppingShown);
            QCOMPARE(answerer.seen.size(), 1);
            const auto& box = answerer.seen.first();
            QCOMPARE(box.title, QStringLiteral("Удаление дублей"));
            QCOMPARE(box.icon, QMessageBox::NoIcon);
            QCOMPARE(box.buttons, QStringList{QStringLiteral("OK")});
            QCOMPARE(box.text, cancelMessage());
            QCOMPARE(consumedAtStop, std::uint64_t{3} << 18);
            // Nothing where there was nothing: the lines decided are dropped.
            QVERIFY(!QFile::exists(resultPath()));
            QCOMPARE(readAll(sourcePath()).toStdString(), source);
            QVERIFY(window->isVisible());
            QVERIFY(dialogOf(window.get()) == nullptr);
        }

        // And the next run works as ever: with no result left by the
        // cancelled one, nothing to ask about.
        window->gate.openWide();
        ModalAnswerer answerer({QMessageBox::Ok}, 60000);
        QTest::mouseClick(window->cmd, Qt::LeftButton);
        QCOMPARE(answerer.seen.size(), 1);
        QCOMPARE(answerer.seen.at(0).text, QStringLiteral("Сформировано %1 строк.").arg(full.kept + 2));
        QCOMPARE(readAll(resultPath()).toStdString(), full.result);
        QCOMPARE(window->longRuns, 2);
    }

    void fastRunNeverShowsTheDialog() {
        auto window = openWindow();
        window->gate.openWide();
        DialogShows shows;
        ModalAnswerer answerer({QMessageBox::Ok});
        QTest::mouseClick(window->cmd, Qt::LeftButton);
        QCOMPARE(answerer.seen.size(), 1);
        QVERIFY(answerer.seen.first().text.startsWith(QStringLiteral("Сформировано ")));
        QCOMPARE(shows.count, 0);
        QVERIFY(dialogOf(window.get()) == nullptr);
    }

    void windowTakesNoInputDuringARun() {
        auto window = openWindow();
        int clicks = 0;
        connect(window->cmd, &QPushButton::clicked, this, [&] { ++clicks; });
        const QString typed = window->txtBox[0]->text();
        ModalAnswerer answerer({QMessageBox::Ok}, 60000);
        RunScript script;
        const auto tryInput = [&] {
            QTest::mouseClick(window->cmd, Qt::LeftButton);
            window->cmd->setFocus();
            QTest::keyClick(window->cmd, Qt::Key_Space);
            QTest::keyClicks(window->txtBox[0], QStringLiteral("zz"));
            QTest::mouseClick(window->chkBox, Qt::LeftButton);
        };
        script.then([&] { return window->gate.holding(); },
                    [&] {
                        tryInput();
                        fakeNow += 1h;
                    });
        script.then([&] { return dialogShown(window.get()); },
                    [&] {
                        tryInput();
                        window->gate.openWide();
                    });
        QTest::mouseClick(window->cmd, Qt::LeftButton);
        QVERIFY(script.finished());
        QCOMPARE(clicks, 1);
        QCOMPARE(window->longRuns, 1);
        QCOMPARE(window->txtBox[0]->text(), typed);
        QVERIFY(!window->chkBox->isChecked());
        QCOMPARE(answerer.seen.size(), 1);
    }

    void closingTheWindowDuringARunWaitsForTheRunToStop_data() {
        QTest::addColumn<bool>("withDialog");
        QTest::newRow("before the dialog") << false;
        QTest::newRow("with the dialog up") << true;
    }
    void closingTheWindowDuringARunWaitsForTheRunToStop() {
        QFETCH(bool, withDialog);
        auto window = openWindow(withDialog ? 0ms : 1000ms);
        bool openAfterClose = false;
        bool openAtTheMessage = false;
        bool modalInTheWay = true;
        ModalAnswerer answerer({QMessageBox::Ok}, 60000);
        RunScript script;
        script.then([&] { return window->gate.holding() && dialogShown(window.get()) == withDialog; },
                    [&] {
                        // Qt drops the window manager's close of a window that
                        // a modal one blocks (the X test closes it that way).
                        modalInTheWay = QGuiApplication::modalWindow() != nullptr;
                        window->close();
                        openAfterClose = window->isVisible();
                        window->gate.openWide();
                    });
        WhenShown<QMessageBox> atTheMessage([&] { openAtTheMessage = window->isVisible(); });
        QTest::mouseClick(window->cmd, Qt::LeftButton);
        QVERIFY(script.finished());
        QVERIFY(openAfterClose);
        QVERIFY2(!modalInTheWay, "a modal window would keep the window manager's close from the window");
        QVERIFY(openAtTheMessage);
        QCOMPARE(answerer.seen.size(), 1);
        QVERIFY2(answerer.seen.first().text.startsWith(QStringLiteral("Удаление прервано.")),
                 qPrintable(answerer.seen.first().text));
        QVERIFY(!QFile::exists(resultPath()));
        QVERIFY2(!window->isVisible(), "the window closes once the command has ended");
    }

    // The run sleeps at every block, as on slow media; the window's thread
    // must keep processing events all along, the dialog coming up midway.
    void eventsKeepFlowingDuringASlowRun() {
        auto window = openWindow();
        window->setLongRunTiming(window::LongRunTiming{});  // the real clock and delay
        // Twice the dialog's delay at the least, however fast the machine.
        window->sleepPerBlock = 250ms;
        DialogShows shows;
        // Every block waits at the gate until the window's thread, handling
        // a timer's event, lets it through: a run on the window's thread
        // would wait there in vain (30 s) and pass no block that way.
        int letThrough = 0;
        QTimer letter;
        connect(&letter, &QTimer::timeout, this, [&] {
            if (window->gate.letThroughIfHeld()) ++letThrough;
        });
        ModalAnswerer answerer({QMessageBox::Ok}, 60000);
        EventGaps gaps;
        letter.start(5);
        QElapsedTimer runTime;
        runTime.start();
        QTest::mouseClick(window->cmd, Qt::LeftButton);
        letter.stop();
        QVERIFY(runTime.elapsed() >= 8 * 250);
        QCOMPARE(shows.count, 1);
        QCOMPARE(answerer.seen.size(), 1);
        QVERIFY(window->gate.passes() >= 8);
        QCOMPARE(letThrough, window->gate.passes());
        // For the record only: how long the window went without an event
        // depends on the machine and its load.
        qInfo("longest gap between events: %lld ms", static_cast<long long>(gaps.longest));
    }

    // A step that touches a file (opening the source, the existence test,
    // creating the result) and hangs, as on a dead mount: the window goes on
    // processing events under the wait cursor, the dialog comes after the
    // delay with a busy bar, and "Отмена" ends the run once the step returns,
    // with nothing written to the result.
    void aHungFileStepCanBeCancelled_data() {
        QTest::addColumn<int>("step");
        QTest::newRow("opening the source") << 1;
        QTest::newRow("the existence test") << 2;
        QTest::newRow("creating the result") << 3;
    }
    void aHungFileStepCanBeCancelled() {
        QFETCH(int, step);
        auto window = windowHeldAtFileStep(step);
        ModalAnswerer answerer({QMessageBox::Yes, QMessageBox::Ok}, 60000);
        RunScript script;
        bool waitCursorWhileHung = false;
        bool noDialogYet = false;
        bool busyBar = false;
        bool stoppingShown = false;
        int answeredWhenHung = -1;
        std::unique_ptr<EventGaps> gaps;
        script.then([&] { return window->stepGate.holding(); },
                    [&] {
                        answeredWhenHung = static_cast<int>(answerer.seen.size());
                        waitCursorWhileHung = QGuiApplication::overrideCursor() != nullptr &&
                                              QGuiApplication::overrideCursor()->shape() == Qt::WaitCursor;
                        noDialogYet = dialogOf(window.get()) == nullptr;
                        gaps = std::make_unique<EventGaps>();
                        fakeNow += 1s;
                    });
        script.then([&] { return dialogShown(window.get()) && gaps->ticks >= 40; },
                    [&] {
                        RunProgressDialog* dialog = dialogOf(window.get());
                        busyBar = dialog->bar->minimum() == 0 && dialog->bar->maximum() == 0;
                        QTest::mouseClick(dialog->cancel, Qt::LeftButton);
                        stoppingShown = dialog->isVisible() && !dialog->cancel->isEnabled();
                        window->stepGate.openWide();
                    });
        QTest::mouseClick(window->cmd, Qt::LeftButton);

        QVERIFY(script.finished());
        // The question comes between the existence test and the creation.
        QCOMPARE(answeredWhenHung, step == 3 ? 1 : 0);
        QVERIFY(waitCursorWhileHung);
        QVERIFY(noDialogYet);
        QVERIFY2(busyBar, "the bar must show only that the program is busy");
        QVERIFY(stoppingShown);
        // Forty turns of the window's thread while the step was held: events
        // flowed. (The gap is shown, not judged: it depends on the machine.)
        qInfo("longest gap between events while hung: %lld ms", static_cast<long long>(gaps->longest));
        QCOMPARE(answerer.seen.size(), answeredWhenHung + 1);
        QCOMPARE(answerer.seen.last().text,
                 QStringLiteral("Удаление прервано. В итоговый файл «%1» ничего не записано.").arg(resultPath()));
        QCOMPARE(readAll(resultPath()), QByteArray("old\r\n"));
        QCOMPARE(window->longRuns, 0);
        QVERIFY(window->isVisible());
        QVERIFY(dialogOf(window.get()) == nullptr);
    }

    // Closing the window while a file step hangs: the dialog has named the
    // folder it waits on, and the close asks whether to end the program
    // without it. Да ends it at once (a hung call can't be waited out);
    // Нет keeps the ordinary way: the run stops once the step returns, and
    // the window closes after its message. Neither file changes.
    void closingDuringAHungFileStepAsksToEndTheProgram_data() {
        QTest::addColumn<int>("step");
        QTest::addColumn<bool>("endNow");
        QTest::newRow("opening the source, Да") << 1 << true;
        QTest::newRow("the existence test, Нет") << 2 << false;
        QTest::newRow("creating the result, Да") << 3 << true;
    }
    void closingDuringAHungFileStepAsksToEndTheProgram() {
        QFETCH(int, step);
        QFETCH(bool, endNow);
        auto window = windowHeldAtFileStep(step);
        QList<int> exits;
        window->setAbandonExit([&](int status) { exits.append(status); });
        std::deque<QMessageBox::StandardButton> answers;
        if (step == 3) answers.push_back(QMessageBox::Yes);  // the overwrite question
        answers.push_back(endNow ? QMessageBox::Yes : QMessageBox::No);
        answers.push_back(QMessageBox::Ok);
        ModalAnswerer answerer(answers, 60000);
        RunScript script;
        QString waitingShown;
        int exitsRightAfterClose = -1;
        script.then([&] { return window->stepGate.holding(); }, [&] { fakeNow += 1s; });
        script.then([&] { return dialogShown(window.get()); },
                    [&] {
                        waitingShown = dialogOf(window.get())->amount->text();
                        window->close();
                        exitsRightAfterClose = static_cast<int>(exits.size());
                        window->stepGate.openWide();
                    });
        QTest::mouseClick(window->cmd, Qt::LeftButton);

        QVERIFY(script.finished());
        const QString folderName = QDir(folder.path()).absolutePath();
        QCOMPARE(waitingShown, QStringLiteral("Ожидание ответа папки «%1»…").arg(folderName));
        const int questionAt = step == 3 ? 1 : 0;
        QVERIFY(answerer.seen.size() > questionAt);
        QCOMPARE(answerer.seen[questionAt].text,
                 QStringLiteral("Папка «%1» не отвечает. Закрыть программу, не дожидаясь её? Исходный и итоговый "
                                "файлы останутся как были.")
                     .arg(folderName));
        QCOMPARE(exitsRightAfterClose, endNow ? 1 : 0);
        if (endNow) QCOMPARE(exits.first(), 0);
        // Here the stand-in exit returns, so the run goes the ordinary way.
        QCOMPARE(answerer.seen.last().text,
                 QStringLiteral("Удаление прервано. В итоговый файл «%1» ничего не записано.").arg(resultPath()));
        QCOMPARE(readAll(resultPath()), QByteArray("old\r\n"));
        QTRY_VERIFY(!window->isVisible());
    }

    // The same on a real dead mount: a FUSE folder whose stat() and open()
    // hang until the test lets them go. The program's own call hangs there,
    // not a stand-in.
    void cancelDuringAHungOpenOnADeadMount() {
        if (geteuid() != 0 || !QFile::exists(QStringLiteral("/dev/fuse"))) SKIP_CASE("needs root and /dev/fuse");
        QTemporaryDir work;
        QVERIFY(work.isValid());
        const QString data = work.filePath(QStringLiteral("data"));
        const QString mounted = work.filePath(QStringLiteral("mounted"));
        const QString control = work.filePath(QStringLiteral("control"));
        QVERIFY(QDir().mkpath(data) && QDir().mkpath(mounted) && QDir().mkpath(control));
        QVERIFY(QFile::copy(sourcePath(), data + QStringLiteral("/ddd.txt")));

        QProcess server;
        server.setProcessChannelMode(QProcess::ForwardedOutputChannel);
        server.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral(HANGING_MOUNT), data, mounted, control});
        const auto unmount = qScopeGuard([&] {
            QFile(control + QStringLiteral("/released")).open(QIODevice::WriteOnly);
            // Lazily where a thread of the window still holds the folder: never left mounted.
            if (QProcess::execute(QStringLiteral("umount"), {mounted}) != 0)
                QProcess::execute(QStringLiteral("umount"), {QStringLiteral("-l"), mounted});
            if (!server.waitForFinished(10000)) server.kill();
        });
        for (int tries = 0; tries < 100 && !QFile::exists(mounted + QStringLiteral("/ddd.txt")); ++tries) {
            if (server.state() == QProcess::NotRunning)
                SKIP_CASE(qPrintable("the FUSE folder can't be mounted: " + server.readAllStandardError()));
            QTest::qWait(100);
        }
        QVERIFY2(QFile::exists(mounted + QStringLiteral("/ddd.txt")), "the FUSE folder did not come up");
        QVERIFY(QFile(control + QStringLiteral("/armed")).open(QIODevice::WriteOnly));

        auto window = openWindow(0ms);
        window->txtBox[0]->setText(mounted + QStringLiteral("/ddd.txt"));
        window->gate.openWide();
        ModalAnswerer answerer({QMessageBox::Ok}, 90000);
        RunScript script;
        bool busyBar = false;
        bool stoppingShown = false;
        bool stillHung = false;
        EventGaps gaps;
        int ticksAtHang = 0;
        script.then([&] { return QFile::exists(control + QStringLiteral("/hung")); },
                    [&] { ticksAtHang = gaps.ticks; });
        script.then([&] { return dialogShown(window.get()) && gaps.ticks >= ticksAtHang + 40; },
                    [&] {
                        RunProgressDialog* dialog = dialogOf(window.get());
                        busyBar = dialog->bar->maximum() == 0;
                        QTest::mouseClick(dialog->cancel, Qt::LeftButton);
                        stoppingShown = dialog->isVisible() && !dialog->cancel->isEnabled();
                        stillHung = !QFile::exists(control + QStringLiteral("/released"));
                        QFile(control + QStringLiteral("/released")).open(QIODevice::WriteOnly);
                    });
        QTest::mouseClick(window->cmd, Qt::LeftButton);

        QVERIFY(script.finished());
        QVERIFY(busyBar);
        QVERIFY(stoppingShown);
        QVERIFY(stillHung);
        // Forty turns of the window's thread while the open hung: events
        // flowed. (The gap is shown, not judged: it depends on the machine.)
        qInfo("longest gap between events on a dead mount: %lld ms", static_cast<long long>(gaps.longest));
        QCOMPARE(answerer.seen.size(), 1);
        QCOMPARE(answerer.seen.first().text,
                 QStringLiteral("Удаление прервано. В итоговый файл «%1» ничего не записано.").arg(resultPath()));
        QVERIFY(!QFile::exists(resultPath()));
        QCOMPARE(window->longRuns, 0);
    }

    // A failure inside the run reaches the one failure report, on the
    // window's thread, as it always did.
    void failureInTheRunIsReported() {
        auto window = openWindow(0ms);
        const QString badSource = folder.filePath(QStringLiteral("bad.txt"));
        {
            QFile file(badSource);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(source.data(), static_cast<qint64>(source.size()));
            file.write("WP,too,few\r\n");
        }
        window->txtBox[0]->setText(badSource);
        window->gate.openWide();
        int exitStatus = -1;
        window->setFailureExit([&](int status) { exitStatus = status; });
        ModalAnswerer answerer({QMessageBox::Ok}, 60000);
        QTest::mouseClick(window->cmd, Qt::LeftButton);
        QCOMPARE(answerer.seen.size(), 1);
        QCOMPARE(answerer.seen.first().icon, QMessageBox::Critical);
        QVERIFY2(answerer.seen.first().text.contains(QStringLiteral("bad.txt")), qPrintable(answerer.seen.first().text));
        QCOMPARE(exitStatus, 1);
        QVERIFY(dialogOf(window.get()) == nullptr);
    }

    void cleanup() {
        while (QGuiApplication::overrideCursor() != nullptr) {
            QGuiApplication::restoreOverrideCursor();
            QFAIL("a wait cursor was left behind");
        }
    }
};

QTEST_MAIN(LongRunTest)
#include "long_run_test.moc"
