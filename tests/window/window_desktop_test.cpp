// What the window offers a desktop beyond its layout: names for screen
// readers, captions that fit with the packaged font, and Russian answers in
// the question whether or not Qt's translations are installed.
#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QFontDatabase>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTranslator>
#include <QtTest>

#include <cstdlib>

#include "modal_answerer.h"
#include "window/application.h"
#include "window/frm2.h"

using testing_support::ModalAnswerer;
using window::frm2;

class WindowDesktopTest : public QObject {
    Q_OBJECT

private slots:
    void screenReadersNameEveryControl_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("accessibleName");
        QTest::addColumn<QAccessible::Role>("role");
        // A window, so that its title is announced (a plain widget reads as a filler).
        QTest::newRow("frm2") << "frm2" << "Удаление дублей" << QAccessible::Window;
        QTest::newRow("txtBox(0)") << "txtBox(0)" << "Исходный файл :" << QAccessible::EditableText;
        QTest::newRow("txtBox(1)") << "txtBox(1)" << "Итоговый файл :" << QAccessible::EditableText;
        QTest::newRow("chkBox") << "chkBox" << "Без вопросов затереть прошлый итоговый файл" << QAccessible::CheckBox;
        QTest::newRow("cmd") << "cmd" << "УДАЛЕНИЕ" << QAccessible::Button;
    }
    void screenReadersNameEveryControl() {
        QFETCH(QString, name);
        QFETCH(QString, accessibleName);
        QFETCH(QAccessible::Role, role);
        frm2 window;
        window.show();
        QWidget* control = name == QLatin1String("frm2") ? &window : window.findChild<QWidget*>(name);
        QVERIFY(control != nullptr);
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(control);
        QVERIFY(accessible != nullptr);
        QCOMPARE(accessible->text(QAccessible::Name), accessibleName);
        QCOMPARE(accessible->role(), role);
    }

    void labelsNameTheirBoxesWithoutAccessKeys() {
        frm2 window;
        for (int index = 0; index < 2; ++index) {
            QCOMPARE(window.lbl[index]->buddy(), window.txtBox[index]);
            QVERIFY(!window.lbl[index]->text().contains(QLatin1Char('&')));
        }
    }

    // The window's font must be one whose widths the layout was made for;
    // the package depends on it. A fallback face is wider and cuts captions.
    void captionsShowWholeWithThePackagedFont() {
        frm2 window;
        window.show();
        const QString family = QFontInfo(window.font()).family();
        QVERIFY2(window.font().families().contains(family),
                 qPrintable(QStringLiteral("the window's font fell back to ") + family));

        for (QLabel* label : window.lbl) {
            const QSize needed = label->sizeHint();
            QVERIFY2(needed.width() <= label->width() && needed.height() <= label->height(),
                     qPrintable(label->text()));
        }
        // The check box's caption in the room its style leaves beside the box.
        QStyleOptionButton option;
        option.initFrom(window.chkBox);
        option.text = window.chkBox->text();
        const QRect captionRoom = window.chkBox->style()->subElementRect(QStyle::SE_CheckBoxContents, &option,
                                                                        window.chkBox);
        const QFontMetrics metrics = window.chkBox->fontMetrics();
        QVERIFY2(metrics.horizontalAdvance(option.text) <= captionRoom.width(),
                 qPrintable(QStringLiteral("the check box's caption needs %1 px of %2")
                                .arg(metrics.horizontalAdvance(option.text))
                                .arg(captionRoom.width())));
        QVERIFY(metrics.height() <= captionRoom.height());
        const int buttonTextWidth = window.cmd->fontMetrics().horizontalAdvance(window.cmd->text());
        QVERIFY(buttonTextWidth + 2 * window.cmd->style()->pixelMetric(QStyle::PM_ButtonMargin) <=
                window.cmd->width());
    }

    // One family for every control, from the fonts the package depends on,
    // at the sizes the layout gives: 9.75 points in the text boxes, the
    // window's 8 elsewhere.
    void oneTypefaceEverywhere() {
        frm2 window;
        window.show();
        const QList<QWidget*> controls{window.txtBox[0], window.txtBox[1], window.lbl[0],
                                       window.lbl[1],    window.chkBox,    window.cmd};
        for (QWidget* control : controls) {
            const QFontInfo shown(control->font());
            QCOMPARE(shown.family(), QStringLiteral("Liberation Sans"));
            const bool textBox = qobject_cast<QLineEdit*>(control) != nullptr;
            QCOMPARE(control->font().pointSizeF(), textBox ? 9.75 : 8.0);
        }
    }

    // Each caption's text baseline on its box's: the box's from where it
    // puts its cursor once painted, the label's from its contents and font.
    void captionsStandOnTheirBoxesBaseline_data() {
        QTest::addColumn<int>("index");
        QTest::newRow("source") << 0;
        QTest::newRow("result") << 1;
    }
    void captionsStandOnTheirBoxesBaseline() {
        QFETCH(int, index);
        frm2 window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QLineEdit* box = window.txtBox[index];
        QLabel* label = window.lbl[index];
        box->repaint();
        const QRect cursor = box->inputMethodQuery(Qt::ImCursorRectangle).toRect();
        const int boxBaseline = box->y() + cursor.top() + box->fontMetrics().ascent();
        const int labelBaseline = label->y() + label->contentsRect().top() + label->fontMetrics().ascent();
        QVERIFY2(std::abs(boxBaseline - labelBaseline) <= 1,
                 qPrintable(QStringLiteral("box at %1, caption at %2").arg(boxBaseline).arg(labelBaseline)));
        // The caption still shows whole in its place.
        QVERIFY(label->contentsRect().top() + label->fontMetrics().height() <= label->height() + 1);
    }

    // Every message box, the narrowest among them ("Сформировано 4 строк."),
    // leaves a window manager room for the whole title beside its buttons.
    void messageBoxesAreWideEnoughForTheirTitle_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("summary") << "info";
        QTest::newRow("question") << "ask";
        QTest::newRow("failure report") << "failure";
    }
    void messageBoxesAreWideEnoughForTheirTitle() {
        QFETCH(QString, kind);
        frm2 window;
        window.show();
        ModalAnswerer answerer({kind == "ask" ? QMessageBox::No : QMessageBox::Ok});
        if (kind == "info") {
            window.showInfo("Сформировано 4 строк.");
        } else if (kind == "ask") {
            window.askYesNo("Можно ли затереть существующий итоговый файл x");
        } else {
            window.setFailureExit([](int) {});
            window.txtBox[0]->setText(QStringLiteral("/nonexistent/ddd.txt"));
            QTest::mouseClick(window.cmd, Qt::LeftButton);
        }
        QCOMPARE(answerer.seen.size(), 1);
        const QFontMetrics titleFont(QFontDatabase::systemFont(QFontDatabase::TitleFont));
        const int titleWidth = titleFont.horizontalAdvance(QStringLiteral("Удаление дублей"));
        // The title, an icon and three buttons of some 24 px, and margins.
        QVERIFY2(answerer.seen.first().width >= titleWidth + 5 * 24 + 32,
                 qPrintable(QStringLiteral("%1 px for a title of %2").arg(answerer.seen.first().width).arg(titleWidth)));
    }

    void questionButtonsAreRussian_data() {
        QTest::addColumn<bool>("translated");
        QTest::newRow("without Qt's translations") << false;
        QTest::newRow("with Qt's translations") << true;
    }
    void questionButtonsAreRussian() {
        QFETCH(bool, translated);
        const QList<QTranslator*> installed = qApp->findChildren<QTranslator*>();
        for (QTranslator* translator : installed) QCoreApplication::removeTranslator(translator);
        if (translated) window::installRussianTranslation(*qApp);

        frm2 window;
        window.show();
        ModalAnswerer answerer({QMessageBox::No});
        QCOMPARE(window.askYesNo("Можно ли затереть существующий итоговый файл x"), false);
        QCOMPARE(answerer.seen.size(), 1);
        QVERIFY(!answerer.timedOut && !answerer.unexpectedBox);
        const auto& box = answerer.seen.first();
        QCOMPARE(box.buttons.size(), 2);
        QVERIFY2(box.buttons.contains(QStringLiteral("Да")), qPrintable(box.buttons.join(QLatin1Char(','))));
        QVERIFY2(box.buttons.contains(QStringLiteral("Нет")), qPrintable(box.buttons.join(QLatin1Char(','))));
        QCOMPARE(box.defaultButton, QStringLiteral("Да"));
        qDeleteAll(qApp->findChildren<QTranslator*>());
    }
};

QTEST_MAIN(WindowDesktopTest)
#include "window_desktop_test.moc"
