// The progress dialog's words: sizes, the share read, the time left, and the
// pace, which waits until reading has gone on steadily; all with times the
// test sets. And the dialog's names for screen readers.
#include <QAccessible>
#include <QLabel>
#include <QProgressBar>
#include <QtTest>

#include "progress_texts/progress_texts.h"
#include "window/run_progress_dialog.h"

using progress::ReadingPace;
using namespace std::chrono_literals;

// The shared texts as the Qt window shows them.
namespace texts {
template <class... Arguments>
QString sizeText(Arguments... arguments) { return QString::fromStdString(progress::sizeText(arguments...)); }
template <class... Arguments>
QString readText(Arguments... arguments) { return QString::fromStdString(progress::readText(arguments...)); }
template <class... Arguments>
QString timeLeftText(Arguments... arguments) { return QString::fromStdString(progress::timeLeftText(arguments...)); }
template <class... Arguments>
QString paceText(Arguments... arguments) { return QString::fromStdString(progress::paceText(arguments...)); }
}  // namespace texts

class ProgressTextsTest : public QObject {
    Q_OBJECT

private slots:
    void sizes_data() {
        QTest::addColumn<quint64>("bytes");
        QTest::addColumn<QString>("text");
        constexpr quint64 k = 1024;
        QTest::newRow("nothing") << quint64{0} << "0 байт";
        QTest::newRow("bytes") << quint64{1023} << "1023 байт";
        QTest::newRow("one KB") << k << "1,0 КБ";
        QTest::newRow("a decimal below ten") << quint64{7 * k + k / 2} << "7,5 КБ";
        QTest::newRow("whole from ten") << quint64{10 * k} << "10 КБ";
        QTest::newRow("120 MB") << quint64{120 * k * k} << "120 МБ";
        QTest::newRow("just below the next unit") << quint64{1023 * k} << "1023 КБ";
        QTest::newRow("rounds into the next unit") << quint64{1024 * k - 1} << "1,0 МБ";
        QTest::newRow("2,4 GB") << quint64{2458 * k * k} << "2,4 ГБ";
        QTest::newRow("9,96 GB reads 10") << quint64{10199 * k * k} << "10 ГБ";
        QTest::newRow("terabytes") << quint64{3 * k * k * k * k} << "3,0 ТБ";
    }
    void sizes() {
        QFETCH(quint64, bytes);
        QFETCH(QString, text);
        QCOMPARE(texts::sizeText(bytes), text);
    }

    void shareRead_data() {
        QTest::addColumn<quint64>("consumed");
        QTest::addColumn<quint64>("size");
        QTest::addColumn<QString>("text");
        constexpr quint64 m = 1024 * 1024;
        QTest::newRow("as a user reads it") << quint64{120 * m} << quint64{2458 * m} << "Прочитано 120 МБ из 2,4 ГБ";
        QTest::newRow("a file that grew counts as read") << quint64{5 * m} << quint64{4 * m}
                                                         << "Прочитано 4,0 МБ из 4,0 МБ";
    }
    void shareRead() {
        QFETCH(quint64, consumed);
        QFETCH(quint64, size);
        QFETCH(QString, text);
        QCOMPARE(texts::readText(consumed, size), text);
    }

    void timeLeft_data() {
        QTest::addColumn<int>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("none left reads a second") << 0 << "около 1 с";
        QTest::newRow("seconds") << 7 << "около 7 с";
        QTest::newRow("to five from ten") << 43 << "около 45 с";
        QTest::newRow("a minute") << 58 << "около 1 мин";
        QTest::newRow("minutes and seconds") << 83 << "около 1 мин 20 с";
        QTest::newRow("whole minutes") << 178 << "около 3 мин";
        QTest::newRow("minutes only from ten") << 754 << "около 13 мин";
        QTest::newRow("an hour") << 3590 << "около 1 ч";
        QTest::newRow("hours and minutes") << 7500 << "около 2 ч 5 мин";
    }
    void timeLeft() {
        QFETCH(int, seconds);
        QFETCH(QString, text);
        QCOMPARE(texts::timeLeftText(std::chrono::seconds(seconds)), text);
    }

    void paceAndTimeLeft() {
        constexpr double megabyte = 1024.0 * 1024.0;
        QCOMPARE(texts::paceText(45 * megabyte, static_cast<std::uint64_t>(45 * megabyte * 80)),
                 QStringLiteral("45 МБ/с, осталось около 1 мин 20 с"));
        QCOMPARE(texts::paceText(45 * megabyte, 0), QStringLiteral("45 МБ/с"));
    }

    // Read at the times given: [seconds, bytes] pairs; the pace after each.
    void paceWaitsUntilSteady() {
        ReadingPace pace;
        const auto at = [](double seconds) {
            return ReadingPace::Clock::time_point{} + std::chrono::duration_cast<ReadingPace::Clock::duration>(
                                                          std::chrono::duration<double>(seconds));
        };
        // Nothing read yet (a slow open): no pace, however long.
        pace.note(at(0), 0);
        pace.note(at(10), 0);
        QVERIFY(!pace.bytesPerSecond());
        // The first bytes; a pace only two seconds of reading later.
        pace.note(at(10), 1000);
        pace.note(at(11), 2000);
        QVERIFY(!pace.bytesPerSecond());
        pace.note(at(11.999), 2999);
        QVERIFY(!pace.bytesPerSecond());
        pace.note(at(12), 3000);
        QVERIFY(pace.bytesPerSecond().has_value());
        QCOMPARE(*pace.bytesPerSecond(), 1000.0);
        // Over the last five seconds only: after a change of speed, the new one.
        for (int second = 13; second <= 20; ++second) pace.note(at(second), 3000 + (second - 12) * 4000ull);
        QCOMPARE(*pace.bytesPerSecond(), 4000.0);
    }

    void dialogAndBarAreNamedForScreenReaders() {
        window::RunProgressDialog dialog(nullptr, QStringLiteral("ddd.txt"));
        dialog.show();
        QAccessibleInterface* box = QAccessible::queryAccessibleInterface(&dialog);
        QVERIFY(box != nullptr);
        QCOMPARE(box->text(QAccessible::Name), QStringLiteral("Ход удаления дублей"));
        QAccessibleInterface* bar = QAccessible::queryAccessibleInterface(dialog.bar);
        QVERIFY(bar != nullptr);
        QCOMPARE(bar->role(), QAccessible::ProgressBar);
        QCOMPARE(bar->text(QAccessible::Name), QStringLiteral("Прочитано из исходного файла"));
        QCOMPARE(dialog.text->text(), QStringLiteral("Идёт удаление дублей из файла «ddd.txt»."));
    }

    // Until the first block is read the bar is busy; then it shows the share.
    void busyUntilTheFirstBlock() {
        window::RunProgressDialog dialog(nullptr, QStringLiteral("ddd.txt"));
        QCOMPARE(dialog.bar->maximum(), 0);
        QCOMPARE(dialog.amount->text(), QStringLiteral("Ожидание ответа файловой системы…"));
        dialog.showRead(1024 * 1024, 4 * 1024 * 1024, QStringLiteral("1,0 МБ/с"));
        QVERIFY(dialog.bar->maximum() > 0);
        QCOMPARE(dialog.bar->value(), dialog.bar->maximum() / 4);
        QCOMPARE(dialog.amount->text(), QStringLiteral("Прочитано 1,0 МБ из 4,0 МБ"));
        QCOMPARE(dialog.pace->text(), QStringLiteral("1,0 МБ/с"));
    }
};

QTEST_MAIN(ProgressTextsTest)
#include "progress_texts_test.moc"
