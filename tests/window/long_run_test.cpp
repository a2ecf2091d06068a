// A long run as the Qt window shows it: the progress dialog's look, place and
// cursors, the keys and clicks that cancel it, the window taking no input
// meanwhile and still processing events, the window manager's close during
// a run, and a real dead share. (When the dialog comes, what it shows and
// what a stop or a close means are the presenter's, tested in
// tests/window_core.) The test holds the run at its block boundaries and
// sets the clock the dialog goes by, so nothing here depends on the
// machine's speed.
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
#include <thread>

#include <unistd.h>

#include "modal_answerer.h"
#include "oracle/simple_removal.h"
#include "support/held_presenter.h"
#include "support/qt_skip.h"
#include "support/served_mount.h"
#include "window/application.h"
#include "window/frm2.h"
#include "window/run_progress_dialog.h"

using testing_support::ModalAnswerer;
using window::RunProgressDialog;

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// The main window with a presenter whose run the test holds.
class SlowWindow : public window::frm2 {
public:
    SlowWindow()
        : frm2(nullptr,
               [](window_core::WindowPort& port) { return std::make_unique<testing_support::HeldPresenter>(port); }) {}
    testing_support::HeldPresenter& held() { return static_cast<testing_support::HeldPresenter&>(presenter()); }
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
    std::unique_ptr<SlowWindow> openWindow(std::chrono::milliseconds dialogDelay = 1000ms) {
        auto window = std::make_unique<SlowWindow>();
        window->txtBox[0]->setText(sourcePath());
        window->txtBox[1]->setText(resultPath());
        window_core::LongRunTiming timing;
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
        script.then([&] { return window->held().blockGate.holding(); },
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
                        window->held().blockGate.allow(3);
                    });
        // Three blocks of eight and a bit, in tenths of a per cent.
        const int threeBlocks = static_cast<int>((std::uint64_t{3} << 18) * 1000 / source.size());
        script.then(
            [&] { return window->held().blockGate.holding() && dialogOf(window.get())->bar->value() == threeBlocks; },
            [&] {
                laterValue = dialogOf(window.get())->bar->value();
                // Activation comes through the event queue: looked at a step later.
                seen.activeWindow = QApplication::activeWindow() == dialogOf(window.get());
                window->held().blockGate.openWide();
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
            return window->held().blockGate.holding() && dialogOf(window.get()) != nullptr &&
                   dialogOf(window.get())->amount->text() == QString::fromUtf8(text);
        };
        script.then([&] { return dialogShown(window.get()) && window->held().blockGate.holding(); },
                    [&] {
                        RunProgressDialog* dialog = dialogOf(window.get());
                        headline = dialog->text->text();
                        waiting = dialog->amount->text();
                        busyBeforeTheFirstBlock = dialog->bar->maximum() == 0;
                        window->held().blockGate.allow(1);
                    });
        script.then([&] { return amountIs("Прочитано 256 КБ из 2,0 МБ"); },
                    [&] {
                        fakeNow += 1s;
                        window->held().blockGate.allow(1);
                    });
        script.then([&] { return amountIs("Прочитано 512 КБ из 2,0 МБ"); },
                    [&] {
                        paceAfterOneSecond = dialogOf(window.get())->pace->text();
                        fakeNow += 1s;
                        window->held().blockGate.allow(1);
                    });
        script.then([&] { return amountIs("Прочитано 768 КБ из 2,0 МБ") && !dialogOf(window.get())->pace->text().isEmpty(); },
                    [&] {
                        paceSeen = dialogOf(window.get())->pace->text();
                        window->held().blockGate.openWide();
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
        QTest::newRow("Enter on the button") << "Enter";
        QTest::newRow("Escape") << "Escape";
        QTest::newRow("closing the dialog") << "close";
        QTest::newRow("Escape after a click on the window") << "click, Escape";
    }
    void cancelEndsTheRunChangingNothingAndTheProgramGoesOn() {
        QFETCH(QString, how);
        auto window = openWindow(0ms);
        std::uint64_t consumedAtStop = 0;
        bool stoppingShown = false;
        testing_support::SeenBox stopMessage;
        {
            ModalAnswerer answerer({QMessageBox::Ok}, 60000);
            RunScript script;
            script.then([&] { return dialogShown(window.get()) && window->held().blockGate.holding(); },
                        [&] { window->held().blockGate.allow(2); });
            script.then([&] { return window->held().consumedAtLastBlock > 0 && window->held().blockGate.holding(); },
                        [&] {
                            RunProgressDialog* dialog = dialogOf(window.get());
                            if (how == "button")
                                QTest::mouseClick(dialog->cancel, Qt::LeftButton);
                            else if (how == "Escape")
                                QTest::keyClick(dialog, Qt::Key_Escape);
                            else if (how == "Enter")
                                QTest::keyClick(dialog->cancel, Qt::Key_Return);
                            else if (how == "click, Escape")
                                escapeAfterAClickOnTheWindow(window.get());
                            else
                                dialog->close();
                            // Up until the run has stopped, saying so.
                            stoppingShown = dialog->isVisible() && !dialog->cancel->isEnabled() &&
                                            dialog->text->text().contains(QStringLiteral("прерыва"));
                            window->held().blockGate.openWide();
                        });
            QTest::mouseClick(window->cmd, Qt::LeftButton);
            consumedAtStop = window->held().consumedAtLastBlock;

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
            stopMessage = box;
        }
        // However the run was stopped, the box has its text's size: that of
        // the same text shown on its own.
        QVERIFY(stopMessage.textFits);
        ModalAnswerer alone({QMessageBox::Ok}, 60000);
        window->showInfo(cancelMessage().toStdString());
        QCOMPARE(alone.seen.size(), 1);
        QCOMPARE(QSize(stopMessage.width, stopMessage.height),
                 QSize(alone.seen.first().width, alone.seen.first().height));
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
        script.then([&] { return window->held().blockGate.holding(); },
                    [&] {
                        tryInput();
                        fakeNow += 1h;
                    });
        script.then([&] { return dialogShown(window.get()); },
                    [&] {
                        tryInput();
                        window->held().blockGate.openWide();
                    });
        QTest::mouseClick(window->cmd, Qt::LeftButton);
        QVERIFY(script.finished());
        QCOMPARE(clicks, 1);
        QCOMPARE(window->held().longRuns, 1);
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
        script.then([&] { return window->held().blockGate.holding() && dialogShown(window.get()) == withDialog; },
                    [&] {
                        // Qt drops the window manager's close of a window that
                        // a modal one blocks (the X test closes it that way).
                        modalInTheWay = QGuiApplication::modalWindow() != nullptr;
                        window->close();
                        openAfterClose = window->isVisible();
                        window->held().blockGate.openWide();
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
        window->setLongRunTiming(window_core::LongRunTiming{});  // the real clock and delay
        // Twice the dialog's delay at the least, however fast the machine.
        window->held().sleepPerBlock = 250ms;
        DialogShows shows;
        // Every block waits at the gate until the window's thread, handling
        // a timer's event, lets it through: a run on the window's thread
        // would wait there in vain (30 s) and pass no block that way.
        int letThrough = 0;
        QTimer letter;
        connect(&letter, &QTimer::timeout, this, [&] {
            if (window->held().blockGate.letThroughIfHeld()) ++letThrough;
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
        QVERIFY(window->held().blockGate.passes() >= 8);
        QCOMPARE(letThrough, window->held().blockGate.passes());
        // For the record only: how long the window went without an event
        // depends on the machine and its load.
        qInfo("longest gap between events: %lld ms", static_cast<long long>(gaps.longest));
    }

    // A file step hung on a real dead share: a FUSE folder whose stat() and
    // open() hang until the test lets them go. The program's own call hangs
    // there, not a stand-in; the window goes on processing events, the
    // dialog names the folder with a busy bar, and Отмена ends the run once
    // the call returns.
    void cancelDuringAHungOpenOnADeadMount() {
        QTemporaryDir work;
        QVERIFY(work.isValid());
        const testing_support::HungShare hung(HANGING_MOUNT, work.path().toStdString(), "ddd.txt", source);
        const auto& mount = hung.mount();
        if (!mount.up() && !mount.failed()) SKIP_CASE(mount.whyNot().c_str());
        QVERIFY2(mount.up(), mount.whyNot().c_str());
        const QString mounted = QString::fromStdString(hung.mounted().string());
        hung.stopAnswering();
        auto window = openWindow(0ms);
        window->txtBox[0]->setText(mounted + QStringLiteral("/ddd.txt"));
        window->held().blockGate.openWide();
        ModalAnswerer answerer({QMessageBox::Ok}, 90000);
        RunScript script;
        bool busyBar = false;
        bool stoppingShown = false;
        bool stillHung = false;
        QString waitingShown;
        EventGaps gaps;
        int ticksAtHang = 0;
        script.then([&] { return hung.hasHung(); }, [&] { ticksAtHang = gaps.ticks; });
        script.then([&] { return dialogShown(window.get()) && gaps.ticks >= ticksAtHang + 40; },
                    [&] {
                        RunProgressDialog* dialog = dialogOf(window.get());
                        busyBar = dialog->bar->maximum() == 0;
                        waitingShown = dialog->amount->text();
                        QTest::mouseClick(dialog->cancel, Qt::LeftButton);
                        stoppingShown = dialog->isVisible() && !dialog->cancel->isEnabled();
                        stillHung = !hung.answersAgain();
                        hung.answerAgain();
                    });
        QTest::mouseClick(window->cmd, Qt::LeftButton);

        QVERIFY(script.finished());
        QVERIFY(busyBar);
        QCOMPARE(waitingShown, QStringLiteral("Ожидание ответа папки «%1»…").arg(mounted));
        QVERIFY(stoppingShown);
        QVERIFY(stillHung);
        // Forty turns of the window's thread while the open hung: events
        // flowed. (The gap is shown, not judged: it depends on the machine.)
        qInfo("longest gap between events on a dead mount: %lld ms", static_cast<long long>(gaps.longest));
        QCOMPARE(answerer.seen.size(), 1);
        QCOMPARE(answerer.seen.first().text,
                 QStringLiteral("Удаление прервано. В итоговый файл «%1» ничего не записано.").arg(resultPath()));
        QVERIFY(!QFile::exists(resultPath()));
        QCOMPARE(window->held().longRuns, 0);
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
