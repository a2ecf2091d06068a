// A message box leaves its text the room its last line needs, at fractional
// scales too: at 150 % the question's label was laid out a pixel short, and
// the last line lost the underscore of "ddd_new.txt" (a descender clipped).
// A path stays whole on its line where the box has room, and breaks only
// after a folder separator where it hasn't.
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
#include "window/message_lines.h"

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
    void pathsKeepWholeOrBreakAfterASeparator_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("path");
        QTest::newRow("a short path in a stop message")
            << QStringLiteral("Удаление прервано. В итоговый файл «/tmp/nc5work/ddd_new.txt» ничего не записано.")
            << QStringLiteral("/tmp/nc5work/ddd_new.txt");
        QTest::newRow("a short path that Qt split after its first folder")
            << QStringLiteral("Удаление прервано. Итоговый файл «/tmp/nc5work» не изменён.")
            << QStringLiteral("/tmp/nc5work");
        QTest::newRow("a path with hyphens and dots")
            << QStringLiteral("Удаление прервано. Итоговый файл «/tmp/qt-test.a-b/x-y-z/ddd-new.txt» не изменён.")
            << QStringLiteral("/tmp/qt-test.a-b/x-y-z/ddd-new.txt");
        QTest::newRow("a path with spaces")
            << QStringLiteral(
                   "Удаление прервано. Итоговый файл «/tmp/имя с пробелами/ещё одна папка/ddd.txt» не изменён.")
            << QStringLiteral("/tmp/имя с пробелами/ещё одна папка/ddd.txt");
        QTest::newRow("a question about a path longer than a line")
            << QStringLiteral(
                   "Можно ли затереть существующий итоговый файл "
                   "/home/user/documents/records/2026/december/the_thirteenth/of/the/month/and/some/more/"
                   "folders/below/it/ddd_new.txt")
            << QStringLiteral(
                   "/home/user/documents/records/2026/december/the_thirteenth/of/the/month/and/some/more/"
                   "folders/below/it/ddd_new.txt");
        QTest::newRow("a failure report of paragraphs")
            << QStringLiteral(
                   "Итоговый файл не создаётся.\n\nНе удаётся создать итоговый файл «/sys/ddd_new.txt»: это "
                   "файл служебной файловой системы (как /proc или /sys), а не обычный файл.\n\n"
                   "Программа будет закрыта.")
            << QStringLiteral("/sys/ddd_new.txt");
    }
    void pathsKeepWholeOrBreakAfterASeparator() {
        QFETCH(QString, text);
        QFETCH(QString, path);
        frm2 window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QStringList lines;
        qreal width = 0;
        QFontMetricsF metrics(window.font());
        BoxWatcher watcher([&](QMessageBox& box) {
            auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
            if (label == nullptr) return box.done(QMessageBox::Ok);
            metrics = QFontMetricsF(label->font());
            width = label->contentsRect().adjusted(std::max(0, label->indent()), 0, 0, 0).width();
            lines = window::messageLines(label->text(), metrics, width);
            box.done(QMessageBox::Ok);
        });
        window.showInfo(text.toStdString());
        QVERIFY(watcher.shown.seen);
        QVERIFY(watcher.shown.textFits);
        for (const QString& line : lines) QVERIFY2(metrics.horizontalAdvance(line) <= width, qPrintable(line));
        // Each line is the text's next stretch (nothing lost); a line ends
        // at a space, at the message's own line end, or inside the path
        // right after a separator, and there only if the path is wider than
        // a line.
        const qsizetype pathStarts = text.indexOf(path);
        QVERIFY(pathStarts >= 0);
        const bool fitsALine = metrics.horizontalAdvance(path) <= width;
        qsizetype at = 0;
        for (const QString& line : lines) {
            // The space or line end the line before ended at.
            if (at > 0 && at < text.size() && (text.at(at) == QLatin1Char(' ') || text.at(at) == QLatin1Char('\n')))
                ++at;
            QVERIFY2(text.mid(at, line.size()) == line, qPrintable(QStringLiteral("lost at: %1").arg(line)));
            at += line.size();
            const bool insideThePath = at > pathStarts && at < pathStarts + path.size();
            if (!insideThePath) {
                QVERIFY2(at == text.size() || text.at(at) == QLatin1Char(' ') || text.at(at) == QLatin1Char('\n'),
                         qPrintable(QStringLiteral("a word broken: %1").arg(lines.join(QLatin1Char('|')))));
                continue;
            }
            QVERIFY2(!fitsALine,
                     qPrintable(
                         QStringLiteral("the path fits a line, yet is broken: %1").arg(lines.join(QLatin1Char('|')))));
            QVERIFY2(text.at(at - 1) == QLatin1Char('/'),
                     qPrintable(QStringLiteral("broken not after a separator: %1").arg(lines.join(QLatin1Char('|')))));
        }
        QCOMPARE(at, text.size());
    }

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
