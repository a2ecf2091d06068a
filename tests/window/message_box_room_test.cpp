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
        QTest::newRow("two lines")
            << QStringLiteral("Можно ли затереть существующий итоговый файл /tmp/../tmp/../tmp/ex/../ex/ddd_new.txt");
        QTest::newRow("three lines")
            << QStringLiteral("Можно ли затереть существующий итоговый файл "
                              "/home/user/documents/records/2026/december/the_thirteenth/ddd_new.txt");
    }
    void lastLineKeepsItsDescenders() {
        QFETCH(QString, text);
        frm2 window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        qreal needed = 0, given = 0;
        bool seen = false;
        QTimer looker;
        connect(&looker, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box == nullptr || !box->isVisible()) return;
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
            // The text is drawn from the top of the label's contents; what
            // the label shows ends at its own edge.
            needed = contents.y() + laidOut.height() - metrics.descent() + lowestInk;
            given = label->height();
            seen = true;
            box->done(QMessageBox::No);
        });
        looker.start(20);
        QCOMPARE(window.askYesNo(text.toStdString()), removal::Answer::No);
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
