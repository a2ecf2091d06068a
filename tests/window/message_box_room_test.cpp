// A message box leaves its text the room its last line needs, at fractional
// scales too: at 150 % the question's label was laid out a pixel short, and
// the last line lost the underscore of "ddd_new.txt" (a descender clipped).
// The suite runs at QT_SCALE_FACTOR=1.5.
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QTimer>
#include <QtTest>

#include <cmath>

#include "window/frm2.h"

using window::frm2;

class MessageBoxRoomTest : public QObject {
    Q_OBJECT

private slots:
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
