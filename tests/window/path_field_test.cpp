// The path fields' desktop ways of naming a file: drops, completion and the
// context menu's file dialog.
#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QCompleter>
#include <QScopeGuard>
#include <QSettings>
#include <QContextMenuEvent>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QPushButton>
#include <QHeaderView>
#include <QSplitter>
#include <QTreeView>
#include <QMenu>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTimer>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QLineEdit>
#include <QMimeData>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

#include <algorithm>
#include <functional>
#include <cstdio>

#include <unistd.h>

#include "support/qt_skip.h"
#include "support/served_mount.h"
#include "window/application.h"
#include "window/frm2.h"

using window::frm2;

namespace {

// What is dragged: links (text/uri-list) and the text a file manager sends along.
struct Dragged {
    QList<QUrl> links;
    QString text;
};

}  // namespace

Q_DECLARE_METATYPE(Dragged)

class PathFieldTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir folder;

    QString inFolder(const QString& name) const { return folder.filePath(name); }

    // Sends a drag over the field and a drop at its right end, as a file
    // manager's drag does; returns whether the field took the drop.
    static bool dropOn(QLineEdit* field, const Dragged& dragged) {
        QMimeData data;
        if (!dragged.links.isEmpty()) data.setUrls(dragged.links);
        if (!dragged.text.isNull()) data.setText(dragged.text);
        const QPoint end(field->width() - 3, field->height() / 2);
        QDragEnterEvent enter(end, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(field, &enter);
        if (!enter.isAccepted()) return false;
        QDropEvent drop(QPointF(end), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(field, &drop);
        return drop.isAccepted();
    }

    // Opens Qt's own file dialog from `field` (holding `text`) with Ctrl+O,
    // as a user does, and calls `look` with it every 10 ms until it returns
    // true; the dialog is then closed without a choice.
    static void lookIntoTheChooser(frm2& window, QLineEdit* field, const QString& text,
                                   const std::function<bool(QFileDialog*)>& look) {
        window.show();
        field->setText(text);
        bool closed = false;
        QTimer looker;
        connect(&looker, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (dialog == nullptr || closed || !look(dialog)) return;
            dialog->reject();
            closed = true;
        });
        looker.start(10);
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        field->setFocus();
        QTest::keyClick(field, Qt::Key_O, Qt::ControlModifier);
        QTRY_VERIFY_WITH_TIMEOUT(closed, 10000);
    }

private slots:
    void initTestCase() {
        // Qt's own dialog, which the test can answer.
        QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
        QVERIFY(folder.isValid());
        // The dialog keeps its column widths in the user's settings: those
        // of an earlier run stay out of this one, and this one's out of them.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(inFolder(QStringLiteral(".config"))));
        for (const char* name : {"plain.txt", "имя с пробелами.txt", "second.txt"}) {
            QFile file(inFolder(QString::fromUtf8(name)));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("папка")));
    }

    void dropsNameLocalFilesAndRefuseOtherLinks_data() {
        QTest::addColumn<int>("index");
        QTest::addColumn<Dragged>("dragged");
        QTest::addColumn<bool>("taken");
        QTest::addColumn<QString>("expected");  // the field's text afterwards; "%1" stands for the folder

        const QString defaults[] = {QStringLiteral("ddd.txt"), QStringLiteral("ddd_new.txt")};
        const auto local = [&](const char* name) { return QUrl::fromLocalFile(inFolder(QString::fromUtf8(name))); };
        for (int index = 0; index < 2; ++index) {
            const QString field = QStringLiteral("txtBox(%1): ").arg(index);
            const auto row = [&](const char* name) -> QTestData& {
                return QTest::newRow(qPrintable(field + QLatin1String(name)));
            };
            row("local file") << index << Dragged{{local("plain.txt")}, local("plain.txt").toString()} << true
                              << "%1/plain.txt";
            // As a file manager sends it: percent-encoded UTF-8.
            const QUrl encoded(QStringLiteral("file://") + QString::fromLatin1(QUrl::toPercentEncoding(
                                   inFolder(QString::fromUtf8("имя с пробелами.txt")), "/")));
            row("spaces and Cyrillic letters") << index << Dragged{{encoded}, encoded.toString()} << true
                                               << QString::fromUtf8("%1/имя с пробелами.txt");
            row("several files: the first") << index << Dragged{{local("second.txt"), local("plain.txt")}, {}}
                                            << true << "%1/second.txt";
            row("a folder") << index << Dragged{{QUrl(local("папка").toString() + QLatin1Char('/'))}, {}} << true
                            << QString::fromUtf8("%1/папка");
            const QUrl viaLocalhost(QStringLiteral("file://localhost") + inFolder(QStringLiteral("plain.txt")));
            row("file://localhost/…") << index << Dragged{{viaLocalhost}, {}} << true << "%1/plain.txt";
            const QUrl remote(QStringLiteral("https://example.org/ddd.txt"));
            row("a remote link") << index << Dragged{{remote}, remote.toString()} << false << defaults[index];
            const QUrl otherMachine(QStringLiteral("file://fileserver/share/ddd.txt"));
            row("a file on another machine") << index << Dragged{{otherMachine}, {}} << false << defaults[index];
            row("a remote link before a local file")
                << index << Dragged{{remote, local("plain.txt")}, {}} << false << defaults[index];
            row("plain text") << index << Dragged{{}, QStringLiteral("_x")} << true << defaults[index] + "_x";
        }
    }
    void dropsNameLocalFilesAndRefuseOtherLinks() {
        QFETCH(int, index);
        QFETCH(Dragged, dragged);
        QFETCH(bool, taken);
        QFETCH(QString, expected);
        frm2 window;
        window.show();
        QLineEdit* field = window.txtBox[index];
        QCOMPARE(dropOn(field, dragged), taken);
        QCOMPARE(field->text(), expected.contains(QLatin1String("%1")) ? expected.arg(folder.path()) : expected);
        // The other field is never touched.
        QCOMPARE(window.txtBox[1 - index]->text(), QString(index == 0 ? "ddd_new.txt" : "ddd.txt"));
    }

    void aDroppedPathCanBeUndone() {
        frm2 window;
        window.show();
        QVERIFY(dropOn(window.txtBox[0], Dragged{{QUrl::fromLocalFile(inFolder(QStringLiteral("plain.txt")))}, {}}));
        window.txtBox[0]->undo();
        QCOMPARE(window.txtBox[0]->text(), QStringLiteral("ddd.txt"));
    }

    // Typing into a field offers the names that the folder holds, relative
    // to the working folder or absolute, and a chosen one fills the field.
    void completionOffersFileNames_data() {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("typed");      // "%1" stands for the folder
        QTest::addColumn<QString>("completed");  // the first offer, as it goes into the field
        for (int index = 0; index < 2; ++index) {
            const QString field = QStringLiteral("txtBox(%1): ").arg(index);
            QTest::newRow(qPrintable(field + "relative")) << index << "dd" << "ddd.txt";
            QTest::newRow(qPrintable(field + "absolute")) << index << "%1/dd" << "%1/ddd.txt";
            QTest::newRow(qPrintable(field + "in a subfolder")) << index << QString::fromUtf8("папка/вл")
                                                                 << QString::fromUtf8("папка/вложенный.txt");
            QTest::newRow(qPrintable(field + "a folder")) << index << QString::fromUtf8("па")
                                                          << QString::fromUtf8("папка");
            QTest::newRow(qPrintable(field + "in the home folder"))
                << index << QStringLiteral("~/dd") << QStringLiteral("~/ddd.txt");
        }
    }
    void completionOffersFileNames() {
        QFETCH(int, index);
        QFETCH(QString, typed);
        QFETCH(QString, completed);
        const auto inTheFolder = [&](const QString& text) {
            return text.contains(QLatin1String("%1")) ? text.arg(folder.path()) : text;
        };
        {
            QFile(inFolder(QStringLiteral("ddd.txt"))).open(QIODevice::WriteOnly);
            QFile(inFolder(QString::fromUtf8("папка/вложенный.txt"))).open(QIODevice::WriteOnly);
        }
        const QString previous = QDir::currentPath();
        QVERIFY(QDir::setCurrent(folder.path()));
        // "~" is the folder for this case alone.
        const QByteArray home = qgetenv("HOME");
        qputenv("HOME", QFile::encodeName(folder.path()));
        const auto restoreHome = qScopeGuard([&] { qputenv("HOME", home); });
        frm2 window;
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QLineEdit* field = window.txtBox[index];
        field->setFocus();
        field->clear();
        // Key by key, as a keyboard types it (keyClicks takes Latin-1 only).
        for (const QChar letter : inTheFolder(typed))
            QTest::sendKeyEvent(QTest::Click, field, Qt::Key_unknown, QString(letter), Qt::NoModifier);

        QCompleter* completer = field->completer();
        QVERIFY(completer != nullptr);
        // The folder is listed on the model's own thread; the offer follows.
        QTRY_VERIFY(completer->popup()->isVisible());
        QTRY_VERIFY(completer->completionCount() > 0);
        QCOMPARE(completer->currentCompletion(), inTheFolder(completed));
        // The popup of the source's field leaves nothing of the result's
        // field showing beneath it: it ends above it or covers it whole.
        if (index == 0) {
            const QRect popupArea(completer->popup()->mapToGlobal(QPoint(0, 0)), completer->popup()->size());
            const QRect below(window.txtBox[1]->mapToGlobal(QPoint(0, 0)), window.txtBox[1]->size());
            QVERIFY2(!popupArea.intersects(below) || popupArea.bottom() >= below.bottom(),
                     qPrintable(QStringLiteral("the popup ends at %1, across the field from %2 to %3")
                                    .arg(popupArea.bottom()).arg(below.top()).arg(below.bottom())));
        }

        // Choosing the offer puts it in the field.
        QTest::keyClick(completer->popup(), Qt::Key_Down);
        QTest::keyClick(completer->popup(), Qt::Key_Return);
        QCOMPARE(field->text(), inTheFolder(completed));
        QVERIFY(QDir::setCurrent(previous));
    }

    // A file made after the folder was listed (an export saved by another
    // program while this one is open) is offered once the user is back in
    // the field and types.
    void completionOffersAFileMadeMeanwhile() {
        const QString previous = QDir::currentPath();
        QVERIFY(QDir::setCurrent(folder.path()));
        const auto back = qScopeGuard([&] { QDir::setCurrent(previous); });
        const QString first = inFolder(QStringLiteral("export_1.txt"));
        const QString second = inFolder(QStringLiteral("export_2.txt"));
        QVERIFY(QFile(first).open(QIODevice::WriteOnly));
        const auto removeThem = qScopeGuard([&] {
            QFile::remove(first);
            QFile::remove(second);
        });
        frm2 window;
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QLineEdit* field = window.txtBox[0];
        QCompleter* completer = field->completer();
        const auto typeExp = [&] {
            field->setFocus();
            field->clear();
            for (const QChar letter : QStringLiteral("exp"))
                QTest::sendKeyEvent(QTest::Click, field, Qt::Key_unknown, QString(letter), Qt::NoModifier);
        };
        typeExp();
        QTRY_VERIFY(completer->popup()->isVisible());
        QTRY_COMPARE(completer->completionCount(), 1);
        QTest::keyClick(completer->popup(), Qt::Key_Escape);

        // Elsewhere, another program saves a second export; then back.
        QWidget elsewhere;
        elsewhere.show();
        elsewhere.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&elsewhere));
        QVERIFY(QFile(second).open(QIODevice::WriteOnly));
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        typeExp();
        QTRY_VERIFY(completer->popup()->isVisible());
        QTRY_COMPARE(completer->completionCount(), 2);
    }

    // Offers come only for what the user types: a text that was there from
    // the start (or put in by a drop or the dialog) opens no popup when a
    // folder's listing arrives.
    void noOfferForTextNobodyTyped() {
        QFile(inFolder(QStringLiteral("ddd.txt"))).open(QIODevice::WriteOnly);
        const QString previous = QDir::currentPath();
        QVERIFY(QDir::setCurrent(folder.path()));
        const auto back = qScopeGuard([&] { QDir::setCurrent(previous); });
        frm2 window;
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QLineEdit* field = window.txtBox[0];
        QTRY_VERIFY(field->hasFocus());
        QCOMPARE(field->text(), QStringLiteral("ddd.txt"));

        // Have the working folder listed, as typing elsewhere would.
        auto* files = qobject_cast<QFileSystemModel*>(field->completer()->model());
        QVERIFY(files != nullptr);
        QSignalSpy listed(files, &QFileSystemModel::directoryLoaded);
        files->fetchMore(files->index(folder.path()));
        QTRY_VERIFY(listed.count() > 0);
        QApplication::processEvents();
        QVERIFY2(!field->completer()->popup()->isVisible(), "a popup came without typing");
    }

    // A path the program puts in the field (a drop, the file dialog's
    // choice) is not typing: no popup, at once or when the folder's listing
    // arrives; and Undo brings the old text back.
    void programmaticTextOpensNoCompletion_data() {
        QTest::addColumn<bool>("byDialog");
        QTest::newRow("a drop") << false;
        QTest::newRow("the file dialog") << true;
    }
    void programmaticTextOpensNoCompletion() {
        QFETCH(bool, byDialog);
        for (const char* name : {"ddd.txt", "ddd_other.txt"}) QFile(inFolder(QString::fromUtf8(name))).open(QIODevice::WriteOnly);
        const QString previous = QDir::currentPath();
        QVERIFY(QDir::setCurrent(folder.path()));
        const auto back = qScopeGuard([&] { QDir::setCurrent(previous); });
        frm2 window;
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QLineEdit* field = window.txtBox[0];
        QTRY_VERIFY(field->hasFocus());
        QCompleter* completer = field->completer();
        int popupShows = 0;
        struct ShowCounter : QObject {
            int& count;
            explicit ShowCounter(int& count) : count(count) {}
            bool eventFilter(QObject*, QEvent* event) override {
                if (event->type() == QEvent::Show) ++count;
                return false;
            }
        } counter(popupShows);
        completer->popup()->installEventFilter(&counter);

        const QString chosen = inFolder(QStringLiteral("ddd.txt"));  // "ddd_other.txt" would be offered
        if (byDialog) {
            QTimer answerer;
            connect(&answerer, &QTimer::timeout, [&] {
                auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
                if (dialog == nullptr) return;
                dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(chosen);
                static_cast<QDialog*>(dialog)->accept();
            });
            answerer.start(10);
            QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, QPoint(5, 5), field->mapToGlobal(QPoint(5, 5)));
            QApplication::sendEvent(field, &menuEvent);
            QTRY_VERIFY(qobject_cast<QMenu*>(QApplication::activePopupWidget()) != nullptr);
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            menu->actions().constLast()->trigger();
            menu->close();
            QTRY_COMPARE(field->text(), chosen);
        } else {
            QVERIFY(dropOn(field, Dragged{{QUrl::fromLocalFile(chosen)}, {}}));
            QCOMPARE(field->text(), chosen);
        }
        // The folder's listing arrives, as it would for typing.
        auto* files = qobject_cast<QFileSystemModel*>(completer->model());
        QSignalSpy listed(files, &QFileSystemModel::directoryLoaded);
        files->fetchMore(files->index(folder.path()));
        QTRY_VERIFY(listed.count() > 0 || files->rowCount(files->index(folder.path())) > 0);
        QTest::qWait(50);
        QCOMPARE(popupShows, 0);
        QVERIFY(!completer->popup()->isVisible());

        // Ctrl+Z brings the old text back, and offers nothing for it either.
        QTest::keyClick(field, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(field->text(), QStringLiteral("ddd.txt"));
        QCOMPARE(popupShows, 0);
        QTRY_VERIFY(files->rowCount(files->index(folder.path())) > 0);
        QApplication::processEvents();
        QVERIFY2(!completer->popup()->isVisible(), "Ctrl+Z opened the list of names");
        // Typing still completes afterwards.
        field->setFocus();
        field->end(false);
        QTest::keyClick(field, Qt::Key_Backspace);
        QTRY_VERIFY(completer->popup()->isVisible());
    }

    // A name that isn't UTF-8 (cp1251, from an old USB stick), dropped on
    // the source's field or chosen in the result's dialog, reaches the
    // removal byte for byte; once the field's text is changed (here by
    // Undo), the text counts again. (Qt's own open dialog refuses such a
    // name itself, so the dialog is tried with the result.)
    void namesThatArentUtf8ReachTheRemoval_data() {
        QTest::addColumn<bool>("byDialog");
        QTest::newRow("a drop on the source") << false;
        QTest::newRow("the result's file dialog") << true;
    }
    void namesThatArentUtf8ReachTheRemoval() {
        QFETCH(bool, byDialog);
        QTemporaryDir work;
        QVERIFY(work.isValid());
        const QByteArray raw = QFile::encodeName(work.path()) + "/\xcf\xf0\xe8\xec\xe5\xf0.txt";  // "Пример.txt"
        // The temporary folder's removal goes by text and misses this name.
        const auto removeRaw = qScopeGuard([&] { ::unlink(raw.constData()); });
        const QByteArray source = "HEADER\r\nWP,1,a,b,c,x\r\nWP,2,a,b,c,y\r\n";
        const QByteArray expected = "HEADER\r\nWP,1,a,b,c,x\r\n";
        const QByteArray plainSource = QFile::encodeName(work.filePath(QStringLiteral("ddd.txt")));
        for (const QByteArray& name : {raw, plainSource}) {
            FILE* file = std::fopen(name.constData(), "wb");
            QVERIFY(file != nullptr);
            std::fputs(source.constData(), file);
            std::fclose(file);
        }
        const int index = byDialog ? 1 : 0;
        const removal::PathRole role = byDialog ? removal::PathRole::Result : removal::PathRole::Source;
        frm2 window;
        window.show();
        window.txtBox[0]->setText(QFile::decodeName(plainSource));
        window.txtBox[1]->setText(work.filePath(QStringLiteral("ddd_new.txt")));
        window.chkBox->setChecked(true);
        QLineEdit* field = window.txtBox[index];
        const QString before = field->text();

        if (byDialog) {
            QTimer answerer;
            connect(&answerer, &QTimer::timeout, [&] {
                auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
                if (dialog == nullptr) return;
                // The name as the dialog shows it, typed into its name field.
                auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
                QApplication::setActiveWindow(dialog);
                name->setFocus();
                name->setText(QFile::decodeName(raw));
                static_cast<QDialog*>(dialog)->accept();  // QFileDialog's own, which checks the name
            });
            answerer.start(10);
            // The field's chooser (Ctrl+O and the menu entry are tested above).
            QVERIFY(!field->actions().isEmpty());
            field->actions().constFirst()->trigger();
            QTRY_VERIFY(field->text() != before);
        } else {
            const QUrl link = QUrl::fromEncoded("file://" + raw.toPercentEncoding("/"));
            QVERIFY(dropOn(field, Dragged{{link}, {}}));
        }
        QCOMPARE(QByteArray::fromStdString(window.fieldPath(role)), raw);

        QStringList messages;
        QTimer boxes;
        connect(&boxes, &QTimer::timeout, [&] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                messages << box->text();
                box->button(QMessageBox::Ok)->click();
            }
        });
        boxes.start(10);
        QTest::mouseClick(window.cmd, Qt::LeftButton);
        QCOMPARE(messages, QStringList{QStringLiteral("Сформировано 3 строк.")});
        const QByteArray result = byDialog ? raw : QFile::encodeName(work.filePath(QStringLiteral("ddd_new.txt")));
        FILE* file = std::fopen(result.constData(), "rb");
        QVERIFY(file != nullptr);
        char buffer[256] = {};
        const std::size_t length = std::fread(buffer, 1, sizeof buffer, file);
        std::fclose(file);
        QCOMPARE(QByteArray(buffer, static_cast<qsizetype>(length)), expected);

        field->undo();
        QCOMPARE(window.fieldPath(role), before.toStdString());
        field->redo();
        QCOMPARE(QByteArray::fromStdString(window.fieldPath(role)), raw);
        field->end(false);
        QTest::keyClicks(field, QStringLiteral("x"));
        QCOMPARE(window.fieldPath(role), field->text().toStdString());
    }

    // Ctrl+O with a field naming a file on a share that stopped answering:
    // the dialog comes up at once, in the working folder, while the share
    // still hangs (a FUSE folder whose stat() and open() wait for the test).
    void chooserOpensAtOnceWhenTheTypedShareHangs() {
        QTemporaryDir work;
        QVERIFY(work.isValid());
        const testing_support::HungShare hung(HANGING_MOUNT, work.path().toStdString(), "share/ddd.txt");
        const auto& mount = hung.mount();
        if (!mount.up() && !mount.failed()) SKIP_CASE(mount.whyNot().c_str());
        QVERIFY2(mount.up(), mount.whyNot().c_str());
        const QString mounted = QString::fromStdString(hung.mounted().string());
        hung.stopAnswering();

        const QString previous = QDir::currentPath();
        QVERIFY(QDir::setCurrent(folder.path()));
        const auto back = qScopeGuard([&] { QDir::setCurrent(previous); });
        frm2 window;
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QLineEdit* field = window.txtBox[0];
        field->setText(mounted + QStringLiteral("/share/ddd.txt"));
        QString seenFolder;
        bool stillHung = false;
        QTimer answerer;
        connect(&answerer, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (dialog == nullptr) return;
            seenFolder = dialog->directory().absolutePath();
            stillHung = !hung.answersAgain();
            dialog->reject();
        });
        answerer.start(10);
        field->setFocus();
        QTest::keyClick(field, Qt::Key_O, Qt::ControlModifier);
        QTRY_VERIFY_WITH_TIMEOUT(!seenFolder.isEmpty(), 30000);
        QCOMPARE(seenFolder, folder.path());
        QVERIFY(stillHung);
        QCOMPARE(field->text(), mounted + QStringLiteral("/share/ddd.txt"));
    }

    // Ctrl+O once Qt's own dialog has been on a share that then stopped
    // answering: what the dialog remembers of it (its last folder, history
    // and places, in this session or in the settings) is left out, so the
    // dialog comes up at once in the field's folder, its list filled, while
    // the share still hangs; the place comes back afterwards.
    void chooserLeavesOutRememberedFoldersThatDontAnswer_data() {
        QTest::addColumn<bool>("visitedNow");  // else remembered in the settings from an earlier session
        QTest::newRow("visited earlier in this session") << true;
        QTest::newRow("a place and history in the settings") << false;
    }
    void chooserLeavesOutRememberedFoldersThatDontAnswer() {
        QFETCH(bool, visitedNow);
        QTemporaryDir work;
        QVERIFY(work.isValid());
        const testing_support::HungShare hung(HANGING_MOUNT, work.path().toStdString(), "share/ddd.txt");
        const auto& mount = hung.mount();
        if (!mount.up() && !mount.failed()) SKIP_CASE(mount.whyNot().c_str());
        QVERIFY2(mount.up(), mount.whyNot().c_str());
        const QString mounted = QString::fromStdString(hung.mounted().string());
        const QString share = mounted + QStringLiteral("/share");
        const QString shareLink = QUrl::fromLocalFile(share).toString();
        const QString place = QUrl::fromLocalFile(folder.path()).toString();
        const auto forget = qScopeGuard(
            [] { QSettings(QSettings::UserScope, QStringLiteral("QtProject")).remove(QStringLiteral("FileDialog")); });

        frm2 window;
        if (visitedNow) {
            // The dialog on the share while it answers.
            lookIntoTheChooser(window, window.txtBox[0], share + QStringLiteral("/ddd.txt"),
                               [&](QFileDialog* dialog) { return dialog->directory().absolutePath() == share; });
        } else {
            QSettings settings(QSettings::UserScope, QStringLiteral("QtProject"));
            settings.beginGroup(QStringLiteral("FileDialog"));
            settings.setValue(QStringLiteral("lastVisited"), shareLink);
            settings.setValue(QStringLiteral("history"), QStringList{place, shareLink});
            settings.setValue(QStringLiteral("shortcuts"), QStringList{QStringLiteral("file:"), shareLink, place});
        }
        hung.stopAnswering();

        bool stillHung = false;
        QString seenFolder;
        int looks = 0;
        lookIntoTheChooser(window, window.txtBox[0], inFolder(QStringLiteral("plain.txt")), [&](QFileDialog* dialog) {
            seenFolder = dialog->directory().absolutePath();
            auto* view = dialog->findChild<QTreeView*>();
            bool listed = false;
            for (int row = 0; view != nullptr && row < view->model()->rowCount(view->rootIndex()); ++row)
                listed = listed || view->model()->index(row, 0, view->rootIndex()).data().toString() == "plain.txt";
            // No hung request has ended yet (the server ends them after 20 s).
            stillHung = !hung.hasLetGo();
            // The listing comes from the model's thread: a bound for a loaded machine.
            return listed || ++looks > 500;
        });
        QVERIFY2(looks <= 500, "the dialog's list stayed empty");
        QCOMPARE(seenFolder, folder.path());
        QVERIFY(stillHung);
        if (!visitedNow) {
            QSettings settings(QSettings::UserScope, QStringLiteral("QtProject"));
            settings.beginGroup(QStringLiteral("FileDialog"));
            QCOMPARE(settings.value(QStringLiteral("shortcuts")).toStringList(),
                     (QStringList{QStringLiteral("file:"), shareLink, place}));
        }
    }

    // Completion looks at the file system only from the model's own thread,
    // so a slow or dead mount can delay the offer but never the window. A
    // FUSE folder, uncached, notes the thread behind every request it gets
    // while the test types; none may be the window's.
    void completionNeverLooksAtFilesOnTheWindowsThread() {
        QTemporaryDir work;
        QVERIFY(work.isValid());
        const QString data = work.filePath(QStringLiteral("data"));
        const QString mounted = work.filePath(QStringLiteral("mounted"));
        const QString log = work.filePath(QStringLiteral("requests.log"));
        QVERIFY(QDir().mkpath(data) && QDir().mkpath(mounted));
        for (const char* name : {"ddd.txt", "ddd_new.txt"}) QFile(data + '/' + name).open(QIODevice::WriteOnly);
        const testing_support::ServedMount mount(
            WATCHED_MOUNT, {data.toStdString(), mounted.toStdString(), log.toStdString()}, mounted.toStdString(),
            (mounted + QStringLiteral("/ddd.txt")).toStdString());
        if (!mount.up() && !mount.failed()) SKIP_CASE(mount.whyNot().c_str());
        QVERIFY2(mount.up(), mount.whyNot().c_str());

        const QString previous = QDir::currentPath();
        QVERIFY(QDir::setCurrent(work.path()));
        const auto back = qScopeGuard([&] { QDir::setCurrent(previous); });
        const qint64 before = QFileInfo(log).size();  // the test's own looks above don't count
        {
            frm2 window;
            window.show();
            window.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&window));
            QLineEdit* field = window.txtBox[0];
            field->setFocus();
            field->clear();
            for (const QChar letter : QStringLiteral("mounted/dd"))
                QTest::sendKeyEvent(QTest::Click, field, Qt::Key_unknown, QString(letter), Qt::NoModifier);
            QTRY_VERIFY(field->completer()->popup()->isVisible());
            QCOMPARE(field->completer()->currentCompletion(), QStringLiteral("mounted/ddd.txt"));
        }

        QFile requests(log);
        QVERIFY(requests.open(QIODevice::ReadOnly));
        requests.seek(before);
        const QByteArray windowThread = QByteArray::number(static_cast<qint64>(gettid())) + ' ';
        QStringList fromTheWindow;
        int fromElsewhere = 0;
        for (const QByteArray& line : requests.readAll().split('\n')) {
            if (line.isEmpty()) continue;
            if (line.startsWith(windowThread))
                fromTheWindow << QString::fromUtf8(line);
            else
                ++fromElsewhere;
        }
        QVERIFY2(fromTheWindow.isEmpty(), qPrintable("on the window's thread: " + fromTheWindow.join(", ")));
        QVERIFY2(fromElsewhere > 0, "the folder was never listed");
    }

    // The context menu's "Выбрать файл…" opens a file dialog in the field's
    // folder; the test answers it, and the answer fills the field.
    void contextMenuChoosesAFile_data() {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("start");   // the field's text before; "%1" stands for the folder
        QTest::addColumn<QString>("chosen");  // what the test picks in the dialog; empty: cancel
        QTest::addColumn<QString>("expected");
        QTest::addColumn<bool>("byKey");  // Ctrl+O in the field instead of the menu
        QTest::newRow("source") << 0 << "%1/plain.txt" << "%1/second.txt" << "%1/second.txt" << false;
        QTest::newRow("source, relative start") << 0 << "plain.txt" << "%1/second.txt" << "%1/second.txt" << false;
        QTest::newRow("source, cancelled") << 0 << "%1/plain.txt" << "" << "%1/plain.txt" << false;
        QTest::newRow("result, an existing file: no question") << 1 << "%1/plain.txt" << "%1/second.txt"
                                                               << "%1/second.txt" << false;
        QTest::newRow("result, a new name") << 1 << "%1/plain.txt" << "%1/new.txt" << "%1/new.txt" << false;
        QTest::newRow("source, Ctrl+O") << 0 << "%1/plain.txt" << "%1/second.txt" << "%1/second.txt" << true;
        QTest::newRow("result, Ctrl+O") << 1 << "%1/plain.txt" << "%1/new.txt" << "%1/new.txt" << true;
        // Under "Текстовые файлы (*.txt)" a name typed without an extension
        // is a text file's; under "Все файлы (*)" it stays as typed.
        QTest::newRow("result, the text filter adds .txt") << 1 << "%1/plain.txt"
                                                           << "%1/new"
                                                           << "%1/new.txt" << false;
        QTest::newRow("result, all files add nothing") << 1 << "%1/plain.dat"
                                                       << "%1/new"
                                                       << "%1/new" << false;
    }
    void contextMenuChoosesAFile() {
        QFETCH(int, index);
        QFETCH(QString, start);
        QFETCH(QString, chosen);
        QFETCH(QString, expected);
        QFETCH(bool, byKey);
        const auto inTheFolder = [&](const QString& text) {
            return text.contains(QLatin1String("%1")) ? text.arg(folder.path()) : text;
        };
        const QString previous = QDir::currentPath();
        QVERIFY(QDir::setCurrent(folder.path()));
        frm2 window;
        window.show();
        QLineEdit* field = window.txtBox[index];
        field->setText(inTheFolder(start));

        // Answers the dialog when it comes, noting how it was set up; notes
        // any message box too, which would be a question the dialog asked.
        QPointer<QFileDialog> seenDialog;
        int dialogsSeen = 0;
        bool rightKind = false;
        bool stayedOpen = false;
        QString seenFolder;
        QStringList seenFilters;
        QString seenName;
        bool askedSomething = false;
        QTimer answerer;
        connect(&answerer, &QTimer::timeout, [&] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                askedSomething = true;
                box->reject();
            }
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (dialog == nullptr) return;
            if (dialog == seenDialog) {  // answered, but still open: never hang
                stayedOpen = true;
                dialog->reject();
                return;
            }
            seenDialog = dialog;
            ++dialogsSeen;
            seenFolder = dialog->directory().absolutePath();
            seenFilters = dialog->nameFilters();
            if (auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) seenName = name->text();
            const bool open = dialog->acceptMode() == QFileDialog::AcceptOpen;
            rightKind = open == (index == 0) &&
                        dialog->fileMode() == (open ? QFileDialog::ExistingFile : QFileDialog::AnyFile) &&
                        dialog->testOption(QFileDialog::DontConfirmOverwrite) == !open;
            if (chosen.isEmpty()) {
                dialog->reject();
            } else {
                // Typed into the name field, as a user does, and accepted.
                // The field has the focus then, so the dialog's own choice
                // (the name it started with) gives way to the typed one.
                auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
                QVERIFY(name != nullptr);
                QApplication::setActiveWindow(dialog);
                name->setFocus();
                QVERIFY(name->hasFocus());
                name->setText(inTheFolder(chosen));
                static_cast<QDialog*>(dialog)->accept();  // QFileDialog hides accept(); it checks the name
            }
        });
        answerer.start(10);

        if (byKey) {
            window.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&window));
            field->setFocus();
            QTest::keyClick(field, Qt::Key_O, Qt::ControlModifier);
        } else {
            QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, QPoint(5, 5), field->mapToGlobal(QPoint(5, 5)));
            QApplication::sendEvent(field, &menuEvent);
            QTRY_VERIFY(qobject_cast<QMenu*>(QApplication::activePopupWidget()) != nullptr);
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            QAction* entry = nullptr;
            for (QAction* action : menu->actions())
                if (action->text() == QString::fromUtf8("Выбрать файл…")) entry = action;
            QVERIFY2(entry != nullptr, "no entry to choose a file");
            // The entry shows its shortcut.
            QCOMPARE(entry->shortcut(), QKeySequence(QKeySequence::Open));
            QCOMPARE(entry->shortcut().toString(), QStringLiteral("Ctrl+O"));
            entry->trigger();
            menu->close();
        }

        QTRY_COMPARE(dialogsSeen, 1);
        QCOMPARE(seenFilters, (QStringList{QStringLiteral("Текстовые файлы (*.txt)"), QStringLiteral("Все файлы (*)")}));
        // The field's own file name, ready to keep or to type over.
        QCOMPARE(seenName, QFileInfo(inTheFolder(start)).fileName());
        // The other field's shortcut opened nothing.
        QCOMPARE(window.txtBox[1 - index]->text(), QString(index == 0 ? "ddd_new.txt" : "ddd.txt"));
        QTRY_VERIFY(seenDialog == nullptr);  // closed and gone
        QCOMPARE(field->text(), inTheFolder(expected));
        QCOMPARE(seenFolder, folder.path());
        QVERIFY2(rightKind, "an open dialog for the source, a save dialog that doesn't ask for the result");
        QVERIFY2(!askedSomething, "the dialog asked a question");
        QVERIFY2(!stayedOpen, "the dialog did not take the answer");
        QVERIFY(QDir::setCurrent(previous));
    }

    // Qt's own dialog speaks Russian whatever the locale (the suite runs
    // under LC_ALL=C.UTF-8, a container's usual one): sizes in "байт" with
    // the plural a number takes ("91 байт", "2 байта", not "91 байты"), a
    // folder's type "Папка" (not "Folder"), dates day first, not "0 bytes"
    // and "13 Dec 2026".
    void chooserSpeaksRussianWhateverTheLocale() {
        struct Sized {
            QString name;
            int bytes;
        };
        const Sized files[] = {{QStringLiteral("size-two.txt"), 2}, {QStringLiteral("size-ninety-one.txt"), 91}};
        for (const Sized& file : files) {
            QFile made(inFolder(file.name));
            QVERIFY(made.open(QIODevice::WriteOnly));
            made.write(QByteArray(file.bytes, 'x'));
        }
        const auto removeThem = qScopeGuard([&] {
            for (const Sized& file : files) QFile::remove(inFolder(file.name));
        });
        frm2 window;
        QMap<QString, QStringList> rows;  // name: size, type, date
        lookIntoTheChooser(window, window.txtBox[0], inFolder(QStringLiteral("plain.txt")), [&](QFileDialog* dialog) {
            auto* view = dialog->findChild<QTreeView*>();
            if (view == nullptr) return false;
            const QAbstractItemModel* model = view->model();
            rows.clear();
            for (int row = 0; row < model->rowCount(view->rootIndex()); ++row) {
                const auto cell = [&](int column) {
                    return model->index(row, column, view->rootIndex()).data().toString();
                };
                rows.insert(cell(0), {cell(1), cell(2), cell(3)});
            }
            // Else not listed yet.
            return !rows.value(QStringLiteral("plain.txt")).value(0).isEmpty() &&
                   !rows.value(QString::fromUtf8("папка")).value(1).isEmpty() &&
                   !rows.value(files[1].name).value(0).isEmpty();
        });
        QCOMPARE(rows.value(QStringLiteral("plain.txt")).value(0), QStringLiteral("0 байт"));
        QCOMPARE(rows.value(files[0].name).value(0), QStringLiteral("2 байта"));
        QCOMPARE(rows.value(files[1].name).value(0), QStringLiteral("91 байт"));
        QCOMPARE(rows.value(QString::fromUtf8("папка")).value(1), QStringLiteral("Папка"));
        const QString date = rows.value(QStringLiteral("plain.txt")).value(2);
        QVERIFY2(QRegularExpression(QStringLiteral("^\\d\\d\\.\\d\\d\\.\\d{4}")).match(date).hasMatch(),
                 qPrintable(date));
    }

    // Qt's own dialog shows whole names: its places and the size, type and
    // date columns as wide as what they hold, once the folder is listed.
    void chooserShowsWholeNames() {
        QFile longName(inFolder(QStringLiteral("a_long_file_name_for_the_records_of_2026.txt")));
        QVERIFY(longName.open(QIODevice::WriteOnly));
        longName.close();
        frm2 window;
        QString whatIsCut = QStringLiteral("no dialog");
        int looks = 0;
        lookIntoTheChooser(window, window.txtBox[1], inFolder(QStringLiteral("plain.txt")), [&](QFileDialog* dialog) {
            auto* view = dialog->findChild<QTreeView*>();
            auto* splitter = dialog->findChild<QSplitter*>();
            auto* places = splitter ? qobject_cast<QAbstractItemView*>(splitter->widget(0)) : nullptr;
            if (view == nullptr || places == nullptr) {
                whatIsCut = QStringLiteral("no list or places found");
                return true;
            }
            const QAbstractItemView* list = view;  // its size hints are public here
            whatIsCut.clear();
            if (view->model()->rowCount(view->rootIndex()) == 0) whatIsCut = QStringLiteral("nothing listed");
            if (places->viewport()->width() < places->sizeHintForColumn(0)) whatIsCut += QStringLiteral(" places");
            // The size, type and date whole; the name takes the rest (more
            // than a long name needs on a wide screen, less on this one).
            int others = 0;
            for (int column = 1; column < view->header()->count(); ++column) {
                others += view->header()->sectionSize(column);
                if (view->header()->sectionSize(column) < list->sizeHintForColumn(column))
                    whatIsCut += QStringLiteral(" column %1").arg(column);
            }
            const int rest = view->viewport()->width() - others;
            if (view->header()->sectionSize(0) < std::min(rest, list->sizeHintForColumn(0)))
                whatIsCut += QStringLiteral(" names");
            // The fitting follows the listing: a bound for a loaded machine.
            return whatIsCut.isEmpty() || ++looks > 500;
        });
        QVERIFY2(whatIsCut.isEmpty(), qPrintable("cut short:" + whatIsCut));
        QVERIFY(QFile::remove(longName.fileName()));
    }
};

// As the program starts: Qt's own words in Russian set up before the
// application object.
int main(int argc, char** argv) {
    const auto keepTheCLibrarysLocale = window::speakRussianInQtsOwnWords();
    QApplication application(argc, argv);
    keepTheCLibrarysLocale();
    window::installRussianTranslation(application);
    application.setAttribute(Qt::AA_Use96Dpi, true);
    PathFieldTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "path_field_test.moc"
