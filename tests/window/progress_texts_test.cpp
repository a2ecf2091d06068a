// The progress dialog as Qt draws it: its names for screen readers, and its
// words until and after the first block. The words themselves are tested
// with the texts (tests/texts).
#include <QAccessible>
#include <QLabel>
#include <QProgressBar>
#include <QtTest>

#include "window/run_progress_dialog.h"

class ProgressTextsTest : public QObject {
    Q_OBJECT

private slots:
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
