/*
 * Qt Test checks of the main window frm2: where each control stands and how it looks, the title
 * and fixed size, the focus order, which keys start a run, the check box's states, and the message
 * boxes a run brings. Before each test, `init` rewrites a three-record source in one shared
 * temporary folder and removes the result. The tests then drive the window by mouse and keys. A
 * click on the button returns only when the run and its boxes are over, so each test hands a
 * `ModalAnswerer` the buttons to press first and then reads what it recorded. `cleanup` fails any
 * test that leaves a wait cursor behind.
 */
#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include "modal_answerer.h"
#include "window/application.h"
#include "window/frm2.h"

using testing_support::ModalAnswerer;
using window::frm2;

namespace {

// A file that cannot be opened reads as an empty array, so a result that was never made compares
// as empty rather than stopping the test.
QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Truncate makes shorter contents replace longer ones. A failed QVERIFY here returns from this
// helper only, but it still marks the test as failed.
void writeAll(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// CRLF lines: a header and three WP records. The second differs from the first only in its number,
// and sampleResult shows it dropped.
const QByteArray sampleSource = "H\r\nWP,1,a,b,c,\r\nWP,2,a,b,c,\r\nWP,3,a,b,d,\r\n";
const QByteArray sampleResult = "H\r\nWP,1,a,b,c,\r\nWP,3,a,b,d,\r\n";

}  // namespace

class Frm2Test : public QObject {
    Q_OBJECT

private:
    // One folder for the whole test case, removed with the test object; every test uses the same
    // two paths inside it.
    QTemporaryDir folder;
    QString source() const { return folder.filePath(QStringLiteral("ddd.txt")); }
    QString result() const { return folder.filePath(QStringLiteral("ddd_new.txt")); }

    // A window whose fields point into the temporary folder, shown and active.
    std::unique_ptr<frm2> openWindow() {
        auto window = std::make_unique<frm2>();
        // Field 0 is the source and field 1 the result, both pointed into the temporary folder.
        window->txtBox[0]->setText(source());
        window->txtBox[1]->setText(result());
        window->show();
        window->activateWindow();
        // QVERIFY expands to a bare `return`, which cannot stand in a function returning a value;
        // the lambda gives it a void function to return from.
        [&] { QVERIFY(QTest::qWaitForWindowExposed(window.get())); }();
        return window;
    }

private slots:
    void initTestCase() {
        // The translation goes in before any test, so the Russian texts compared below are the
        // ones shown.
        window::installRussianTranslation(*qApp);
        QVERIFY(folder.isValid());
    }
    void init() {
        // Without the removal, one test's result would bring the overwrite question into the next.
        // The source is rewritten in case a test changed it.
        QFile::remove(result());
        writeAll(source(), sampleSource);
    }

    // Screen readers name the program as its window does, not after the
    // executable.
    void screenReadersNameTheProgramByItsTitle() {
        // The identity must be set before the accessible interface is asked for its name.
        window::setApplicationIdentity(*qApp);
        QAccessibleInterface* application = QAccessible::queryAccessibleInterface(qApp);
        QVERIFY(application != nullptr);
        QCOMPARE(application->text(QAccessible::Name), QStringLiteral("Удаление дублей"));
    }

    void controlsStandWhereTheLayoutSays_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("geometry");  // in pixels, from the twips of the layout
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("alignedRight");
        QTest::addColumn<bool>("textBoxFont");
        // A window made without setup already holds the default names ddd.txt and ddd_new.txt.
        QTest::newRow("txtBox(0)") << "txtBox(0)" << QRect(120, 16, 161, 25) << "ddd.txt" << false << true;
        QTest::newRow("txtBox(1)") << "txtBox(1)" << QRect(120, 56, 161, 25) << "ddd_new.txt" << false << true;
        QTest::newRow("lbl(0)") << "lbl(0)" << QRect(8, 24, 105, 17) << "Исходный файл :" << true << false;
        QTest::newRow("lbl(1)") << "lbl(1)" << QRect(8, 60, 105, 17) << "Итоговый файл :" << true << false;
        QTest::newRow("chkBox") << "chkBox" << QRect(24, 88, 273, 17) << "Без вопросов затереть прошлый итоговый файл"
                                << false << false;
        QTest::newRow("cmd") << "cmd" << QRect(96, 120, 121, 25) << "УДАЛЕНИЕ" << false << false;
    }
    void controlsStandWhereTheLayoutSays() {
        QFETCH(QString, name);
        QFETCH(QRect, geometry);
        QFETCH(QString, text);
        QFETCH(bool, alignedRight);
        QFETCH(bool, textBoxFont);

        frm2 window;
        // Controls are found by their object names, such as "txtBox(0)".
        auto* control = window.findChild<QWidget*>(name);
        QVERIFY(control != nullptr);
        QCOMPARE(control->geometry(), geometry);
        // Reading "text" as a property covers line edits, labels, the check box and the button
        // alike.
        QVariant shown = control->property("text");
        QCOMPARE(shown.toString(), text);
        // Labels must also take no focus, so that Tab passes over them.
        if (auto* label = qobject_cast<QLabel*>(control)) {
            QCOMPARE(bool(label->alignment() & Qt::AlignRight), alignedRight);
            QCOMPARE(label->focusPolicy(), Qt::NoFocus);
        }
        // Only the text boxes have a font of their own; every other control must keep the
        // window's.
        if (textBoxFont) {
            QCOMPARE(control->font().family(), QStringLiteral("MS Sans Serif"));
            QCOMPARE(control->font().pointSizeF(), 9.75);
            QCOMPARE(control->font().weight(), QFont::Normal);
            // A maximum length of int's largest value leaves paths unlimited, above QLineEdit's
            // default of 32767.
            QCOMPARE(static_cast<QLineEdit*>(control)->maxLength(), std::numeric_limits<int>::max());
        } else {
            QCOMPARE(control->font(), window.font());
        }
        // An ampersand in a Qt control's text would mark an access key.
        QVERIFY2(!text.contains(QLatin1Char('&')), "no access keys");
    }

    void windowIsFixedAndTitled() {
        frm2 window;
        QCOMPARE(window.windowTitle(), QStringLiteral("Удаление дублей"));
        QCOMPARE(window.size(), QSize(315, 167));
        // Equal minimum and maximum sizes keep the window from being resized.
        QCOMPARE(window.minimumSize(), window.maximumSize());
        // Neither default nor auto-default, so Enter in a text box does not press the button (see
        // enterInATextBoxStartsNothing).
        QVERIFY(!window.cmd->isDefault());
        QVERIFY(!window.cmd->autoDefault());
        QVERIFY(!window.chkBox->isChecked());
        QVERIFY(!window.chkBox->isTristate());
        // frm2 must not be a QDialog, which would handle Enter and Escape by itself.
        QVERIFY(qobject_cast<QDialog*>(&window) == nullptr);
        QVERIFY(!window.windowIcon().isNull());
        QVERIFY(!window.windowIcon().pixmap(48, 48).isNull());
    }

    void focusStartsInTheSourceAndTabsInOrder() {
        auto window = openWindow();
        // Focus arrives through the event queue after activation, hence the retrying compare.
        QTRY_COMPARE(QApplication::focusWidget(), window->txtBox[0]);
        // Tab goes from the source to the result, then to the box and the button, and wraps back
        // to the source.
        const QList<QWidget*> order = {window->txtBox[1], window->chkBox, window->cmd, window->txtBox[0]};
        for (QWidget* expected : order) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), expected);
        }
    }

    void enterInATextBoxStartsNothing() {
        auto window = openWindow();
        // Given no answers, any box that appears counts as unexpected; 500 is its wait.
        ModalAnswerer answerer({}, 500);
        for (QLineEdit* box : window->txtBox) {
            QTest::keyClick(box, Qt::Key_Return);
            QTest::keyClick(box, Qt::Key_Enter);
        }
        // The wait gives a run started through queued events time to show a box.
        QTest::qWait(100);
        QVERIFY(answerer.seen.isEmpty());
        QVERIFY(!answerer.unexpectedBox);
        QVERIFY(!QFile::exists(result()));
    }

    void spaceOnTheButtonStartsTheRun() {
        auto window = openWindow();
        ModalAnswerer answerer({QMessageBox::Ok});
        window->cmd->setFocus();
        // Space clicks a focused push button; the single OK answers the run's summary.
        QTest::keyClick(window->cmd, Qt::Key_Space);
        QTRY_COMPARE(answerer.seen.size(), 1);
        QCOMPARE(readAll(result()), sampleResult);
    }

    // The box's three states as the presenter gets them, and what a click
    // leaves, as the presenter's rule has it.
    void checkBoxTellsItsThreeStates_data() {
        QTest::addColumn<Qt::CheckState>("state");
        QTest::addColumn<int>("told");
        QTest::newRow("unchecked") << Qt::Unchecked << static_cast<int>(window_core::BoxState::Clear);
        QTest::newRow("checked") << Qt::Checked << static_cast<int>(window_core::BoxState::Checked);
        QTest::newRow("greyed") << Qt::PartiallyChecked << static_cast<int>(window_core::BoxState::Greyed);
    }
    void checkBoxTellsItsThreeStates() {
        QFETCH(Qt::CheckState, state);
        QFETCH(int, told);
        frm2 window;
        window.chkBox->setCheckState(state);
        // Qt's three check states must map to the presenter's three box states.
        QCOMPARE(static_cast<int>(window.boxState()), told);
        window.chkBox->click();
        // After a click, the state must follow the presenter's rule, not Qt's own cycle through
        // the states.
        QCOMPARE(window.boxState(), window_core::clickedBoxState(static_cast<window_core::BoxState>(told)));
    }

    void emptyFieldIsReported() {
        auto window = openWindow();
        window->txtBox[1]->clear();
        ModalAnswerer answerer({QMessageBox::Ok});
        QTest::mouseClick(window->cmd, Qt::LeftButton);
        QCOMPARE(answerer.seen.size(), 1);
        const auto& box = answerer.seen.first();
        QCOMPARE(box.title, QStringLiteral("Удаление дублей"));
        // The report names the empty field by its label's text, colon included.
        QCOMPARE(box.text, QStringLiteral("Не указан Итоговый файл :"));
        QCOMPARE(box.icon, QMessageBox::NoIcon);
        QCOMPARE(box.buttons, QStringList{QStringLiteral("OK")});
        // There must be no wait cursor while the box was up, and none left after it.
        QVERIFY(!box.waitCursorShown);
        QVERIFY(QGuiApplication::overrideCursor() == nullptr);
    }

    void overwriteAskedAndDeclinedKeepsTheResult() {
        // An existing result with the box unchecked makes the run ask before overwriting it.
        writeAll(result(), "old");
        auto window = openWindow();
        ModalAnswerer answerer({QMessageBox::No});
        QTest::mouseClick(window->cmd, Qt::LeftButton);
        QCOMPARE(answerer.seen.size(), 1);
        const auto& box = answerer.seen.first();
        QCOMPARE(box.title, QStringLiteral("Удаление дублей"));
        QCOMPARE(box.text, QStringLiteral("Можно ли затереть существующий итоговый файл ") + result());
        QCOMPARE(box.icon, QMessageBox::Question);
        QCOMPARE(box.buttons.size(), 2);
        QVERIFY(box.buttons.contains(QStringLiteral("Да")));
        QVERIFY(box.buttons.contains(QStringLiteral("Нет")));
        QCOMPARE(box.defaultButton, QStringLiteral("Да"));
        QVERIFY(!box.waitCursorShown);
        // Declining leaves the old result as it was and the window still open.
        QCOMPARE(readAll(result()), QByteArray("old"));
        QVERIFY(window->isVisible());
    }

    // The question's buttons take their letters, as on Windows: Д answers
    // Да, Н answers Нет, without Alt.
    void questionIsAnsweredByItsLetters_data() {
        QTest::addColumn<QString>("letter");
        QTest::addColumn<bool>("overwritten");
        QTest::newRow("Д") << QString::fromUtf8("д") << true;
        QTest::newRow("Н") << QString::fromUtf8("н") << false;
    }
    void questionIsAnsweredByItsLetters() {
        QFETCH(QString, letter);
        QFETCH(bool, overwritten);
        writeAll(result(), "old");
        auto window = openWindow();
        QStringList texts;
        QPointer<QMessageBox> answered;
        int ticksUnanswered = 0;
        bool letterIgnored = false;
        // This test uses its own timer in place of ModalAnswerer, because the answer must come as
        // a key press, not a button.
        QTimer answerer;
        connect(&answerer, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            // A box the letter didn't answer is closed, so the test ends.
            if (box != nullptr && box == answered && ++ticksUnanswered > 300) {
                letterIgnored = true;
                box->reject();
            }
            // Nothing happens until a new box is visible; a box already answered is not answered
            // twice.
            if (box == nullptr || box == answered || !box->isVisible()) return;
            ticksUnanswered = 0;
            answered = box;
            texts << box->text();
            if (box->icon() == QMessageBox::Question) {
                // Qt's key for a letter beyond Latin-1 is its capital's code.
                const auto key = static_cast<Qt::Key>(letter.toUpper().at(0).unicode());
                // The key goes to the box itself, carrying the lower-case letter as text and no
                // modifier.
                QTest::sendKeyEvent(QTest::Click, box, key, letter, Qt::NoModifier);
            } else {
                // Any box other than the question, such as the summary, is closed with OK.
                box->button(QMessageBox::Ok)->click();
            }
        });
        answerer.start(10);
        QTest::mouseClick(window->cmd, Qt::LeftButton);
        QVERIFY2(!letterIgnored, "the letter did not answer the question");
        // An overwrite brings the question and then the summary; a refusal brings the question
        // alone.
        QTRY_COMPARE(texts.size(), overwritten ? 2 : 1);
        QCOMPARE(readAll(result()) != QByteArray("old"), overwritten);
        QTRY_VERIFY(QApplication::activeModalWidget() == nullptr);
    }

    void overwriteAcceptedWritesAndSummarises() {
        writeAll(result(), "old");
        auto window = openWindow();
        window->txtBox[0]->setText(source());
        // Yes answers the overwrite question, then OK answers the summary.
        ModalAnswerer answerer({QMessageBox::Yes, QMessageBox::Ok});
        QTest::mouseClick(window->cmd, Qt::LeftButton);
        QCOMPARE(answerer.seen.size(), 2);
        QVERIFY(!answerer.timedOut && !answerer.unexpectedBox);
        const auto& summary = answerer.seen.at(1);
        QCOMPARE(summary.text, QStringLiteral("Сформировано 4 строк."));
        QCOMPARE(summary.icon, QMessageBox::NoIcon);
        QCOMPARE(summary.buttons, QStringList{QStringLiteral("OK")});
        // The overwritten result holds the sample's output, not "old".
        QCOMPARE(readAll(result()), sampleResult);
        QVERIFY(QGuiApplication::overrideCursor() == nullptr);
    }

    void textsAndCheckBoxKeepTheirStateAfterARun() {
        auto window = openWindow();
        window->chkBox->setChecked(true);
        ModalAnswerer answerer({QMessageBox::Ok});
        QTest::mouseClick(window->cmd, Qt::LeftButton);
        QCOMPARE(answerer.seen.size(), 1);
        QCOMPARE(window->txtBox[0]->text(), source());
        QCOMPARE(window->txtBox[1]->text(), result());
        QVERIFY(window->chkBox->isChecked());
    }

    void failureIsReportedAndEndsTheApplication() {
        auto window = openWindow();
        window->txtBox[0]->setText(folder.filePath(QStringLiteral("missing.txt")));
        int exitStatus = -1;
        // Replacing the exit lets the test see the status, 1, while the test program goes on
        // running.
        window->setFailureExit([&](int status) { exitStatus = status; });
        ModalAnswerer answerer({QMessageBox::Ok});
        QTest::mouseClick(window->cmd, Qt::LeftButton);
        QCOMPARE(answerer.seen.size(), 1);
        const auto& report = answerer.seen.first();
        QCOMPARE(report.title, QStringLiteral("Удаление дублей"));
        QCOMPARE(report.icon, QMessageBox::Critical);
        // Only parts of the report are checked here; its full wording is checked by the
        // failure-text tests.
        QVERIFY2(report.text.contains(QStringLiteral("не найден")), qPrintable(report.text));
        QVERIFY2(report.text.contains(QStringLiteral("missing.txt")), qPrintable(report.text));
        QVERIFY(!report.waitCursorShown);
        QCOMPARE(exitStatus, 1);
        QVERIFY(QGuiApplication::overrideCursor() == nullptr);
    }

    void cleanup() {
        // A wait cursor left behind is undone and fails the test that left it.
        while (QGuiApplication::overrideCursor() != nullptr) {
            QGuiApplication::restoreOverrideCursor();
            QFAIL("a wait cursor was left behind");
        }
    }
};

// Makes a main that creates the QApplication and runs every private slot; the moc include is
// needed because the Q_OBJECT class is defined in this file.
QTEST_MAIN(Frm2Test)
#include "frm2_test.moc"
