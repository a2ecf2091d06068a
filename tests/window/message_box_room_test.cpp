// A message box leaves its text the room its last line needs, at fractional
// scales too: at 150 % the question's label was laid out a pixel short, and
// the last line lost the underscore of "ddd_new.txt" (a descender clipped).
// Whatever answered the box before, the next one is sized to its own text.
// The suite runs at QT_SCALE_FACTOR=1.5.
#include <QApplication>
#include <QLabel>
#include <QAbstractButton>
#include <QMessageBox>
#include <QTimer>
#include <QtTest>

#include <cmath>
#include <functional>

#include "modal_answerer.h"
#include "window/frm2.h"

using window::frm2;

namespace {

// What a box looked like once shown, and whether its label holds its text.
struct ShownBox {
    QSize size;
    bool textFits = false;
    bool seen = false;
};

// Calls `answer` with the next message box once it is on the screen, noting
// what it looked like.
class BoxWatcher : public QObject {
public:
    explicit BoxWatcher(std::function<void(QMessageBox&)> answer) : answer_(std::move(answer)) {
        connect(&looker_, &QTimer::timeout, this, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box == nullptr || !box->isVisible() || shown.seen) return;
            shown = {box->size(), testing_support::labelHoldsItsText(*box), true};
            answer_(*box);
        });
        looker_.start(10);
    }
    ShownBox shown;

private:
    std::function<void(QMessageBox&)> answer_;
    QTimer looker_;
};

void pressKey(QWidget& target, int key, const QString& text) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(&target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(&target, &release);
}

}  // namespace

class MessageBoxRoomTest : public QObject {
    Q_OBJECT

private slots:
    // The box after the question, whichever way the question was answered:
    // the same size as that text's box shown on its own, its text whole.
    void nextBoxIsSizedToItsOwnText_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("yes");
        QTest::newRow("click on Да") << "click Да" << true;
        QTest::newRow("click on Нет") << "click Нет" << false;
        QTest::newRow("Enter") << "Enter" << true;
        QTest::newRow("Escape") << "Escape" << false;
        QTest::newRow("letter Д") << "Д" << true;
        QTest::newRow("letter Н") << "Н" << false;
    }
    void nextBoxIsSizedToItsOwnText() {
        QFETCH(QString, how);
        QFETCH(bool, yes);
        const std::string next =
            "Удаление прервано. Итоговый файл «/tmp/long_run_tests-nc5work/records/2026/ddd_new.txt» не изменён.";
        const auto closeIt = [](QMessageBox& box) { box.done(QMessageBox::Ok); };
        ShownBox alone;
        {
            frm2 window;
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            BoxWatcher watcher(closeIt);
            window.showInfo(next);
            alone = watcher.shown;
        }
        QVERIFY(alone.seen);
        QVERIFY(alone.textFits);

        frm2 window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        bool answered = false;
        {
            BoxWatcher watcher([&](QMessageBox& box) {
                if (how == "click Да")
                    QTest::mouseClick(static_cast<QWidget*>(box.button(QMessageBox::Yes)), Qt::LeftButton);
                if (how == "click Нет")
                    QTest::mouseClick(static_cast<QWidget*>(box.button(QMessageBox::No)), Qt::LeftButton);
                if (how == "Enter") QTest::keyClick(&box, Qt::Key_Return);
                if (how == "Escape") QTest::keyClick(&box, Qt::Key_Escape);
                if (how == "Д") pressKey(box, 0x0414, QStringLiteral("д"));
                if (how == "Н") pressKey(box, 0x041D, QStringLiteral("н"));
            });
            answered = window.askYesNo("Можно ли затереть существующий итоговый файл /tmp/ddd_new.txt");
            QVERIFY(watcher.shown.seen);
        }
        QCOMPARE(answered, yes);
        BoxWatcher watcher(closeIt);
        window.showInfo(next);
        QVERIFY(watcher.shown.seen);
        QVERIFY(watcher.shown.textFits);
        QCOMPARE(watcher.shown.size, alone.size);
    }

    void lastLineKeepsItsDescenders_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("one line") << QStringLiteral("Можно ли затереть существующий итоговый файл ddd_new.txt");
        QTest::newRow("two lines") << QStringLiteral(
            "Можно ли затереть существующий итоговый файл /tmp/../tmp/../tmp/ex/../ex/ddd_new.txt");
        QTest::newRow("three lines") << QStringLiteral(
            "Можно ли затереть существующий итоговый файл "
            "/home/user/documents/records/2026/december/the_thirteenth/ddd_new.txt");
        QTest::newRow("three lines, a pixel short on X") << QStringLiteral(
            "Можно ли затереть существующий итоговый файл "
            "/tmp/tmp.K7CnAQCrZ0/scaled/records/2026/december/ddd_new.txt");
        // Paths of every length up to three lines: the box sizes itself for
        // one width and lays the text out at another, a pixel apart at some.
        QString folder = QStringLiteral("/tmp");
        for (int part = 0; part < 24; ++part) {
            folder += QStringLiteral("/p") + QString(part % 7 + 1, QLatin1Char('x'));
            QTest::newRow(qPrintable(QStringLiteral("path of %1").arg(folder.size())))
                << QStringLiteral("Можно ли затереть существующий итоговый файл %1/ddd_new.txt").arg(folder);
        }
    }
    void lastLineKeepsItsDescenders() {
        QFETCH(QString, text);
        frm2 window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        qreal needed = 0, given = 0;
        bool seen = false;
        int looksAtTheBox = 0;
        QTimer looker;
        connect(&looker, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            // Two looks after it shows: the box settles its size once shown.
            if (box == nullptr || !box->isVisible() || ++looksAtTheBox < 3) return;
            auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
            QVERIFY(label != nullptr);
            const QRect contents = label->contentsRect();
            const QFontMetricsF metrics(label->font());
            // The wrapped text's height, and below the last baseline the
            // lowest ink the font has (an underscore's, a descender's).
            const QRectF laidOut = metrics.boundingRect(QRectF(0, 0, contents.width(), 1e6),
                                                        Qt::TextWordWrap | Qt::AlignLeft, label->text());
            const qreal lowestInk = std::max(metrics.boundingRect(QStringLiteral("_")).bottom(),
                                             metrics.boundingRect(QStringLiteral("ру")).bottom());
            // The text is drawn from the top of the label's contents and
            // clipped at their edge (a margin is no room for it).
            needed = laidOut.height() - metrics.descent() + lowestInk;
            given = contents.height();
            seen = true;
            box->done(QMessageBox::No);
        });
        looker.start(20);
        QCOMPARE(window.askYesNo(text.toStdString()), false);
        QVERIFY(seen);
        // In device pixels, as the screen shows it: the ink must end inside.
        const qreal scale = window.devicePixelRatioF();
        QVERIFY2(std::ceil(needed * scale) <= std::floor(given * scale),
                 qPrintable(QStringLiteral("the text needs %1 px, the label gives %2 (scale %3)")
                                .arg(needed * scale)
                                .arg(given * scale)
                                .arg(scale)));
    }
};

QTEST_MAIN(MessageBoxRoomTest)
#include "message_box_room_test.moc"
