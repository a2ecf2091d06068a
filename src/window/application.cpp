#include "window/application.h"

#include <QAccessible>
#include <QAccessibleObject>
#include <QApplication>
#include <QIcon>
#include <QLibraryInfo>
#include <QTranslator>

#include <clocale>
#include <cstdlib>
#include <functional>
#include <string>

#include "window/frm2.h"

namespace window {

std::function<void()> speakRussianInQtsOwnWords() {
    // Qt takes the words and dates of its own dialogs (the file dialog's
    // sizes and times) from the messages' and times' locale categories, so
    // under C.UTF-8, a container's usual locale, they would be English in a
    // Russian program. Only those two categories change: the character set
    // (file names) and numbers stay the user's. LC_ALL would override them,
    // so its value is handed to the categories it covered.
    // The C library keeps the user's locale: setlocale(LC_ALL, "") fails
    // whole where the Russian one isn't installed, which would leave it in
    // "C" (ASCII) after the application object's call, so it is taken first.
    std::string usersLocale = "C";
    if (const char* name = std::setlocale(LC_ALL, "")) usersLocale = name;
    if (const QByteArray all = qgetenv("LC_ALL"); !all.isEmpty()) {
        for (const char* category : {"LC_CTYPE", "LC_NUMERIC", "LC_COLLATE", "LC_MONETARY"}) qputenv(category, all);
        qunsetenv("LC_ALL");
    }
    const QByteArray russian("ru_RU.UTF-8");
    qputenv("LC_MESSAGES", russian);
    qputenv("LC_TIME", russian);
    return [usersLocale] { std::setlocale(LC_ALL, usersLocale.c_str()); };
}

void installRussianTranslation(QApplication& application) {
    auto* translator = new QTranslator(&application);
    if (translator->load(QStringLiteral("qtbase_ru"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(translator);
}

// The large icon, and those drawn for the small sizes of title bars and
// task bars, which a scaled-down large one would blur.
QIcon applicationIcon() {
    QIcon icon(QStringLiteral(":/icons/%1.png").arg(QLatin1String(applicationId)));
    for (const int size : {16, 24, 32, 48}) icon.addFile(QStringLiteral(":/icons/small/%1.png").arg(size), QSize(size, size));
    return icon;
}

namespace {

// Screen readers name the program by its application object, which Qt names
// after the executable. The program's name is its title; the executable's
// name stays the window class the desktop entry matches.
class TitledApplication : public QAccessibleApplication {
public:
    QString text(QAccessible::Text kind) const override {
        if (kind == QAccessible::Name) return QString::fromUtf8(applicationTitle);
        return QAccessibleApplication::text(kind);
    }
};

QAccessibleInterface* titledApplication(const QString& /*className*/, QObject* object) {
    return object != nullptr && object == QCoreApplication::instance() ? new TitledApplication : nullptr;
}

}  // namespace

void setApplicationIdentity(QApplication& application) {
    QAccessible::installFactory(titledApplication);
    application.setWindowIcon(applicationIcon());
    QGuiApplication::setDesktopFileName(QLatin1String(applicationId));
}

bool displayAvailable() {
    const auto set = [](const char* name) {
        const char* value = std::getenv(name);
        return value != nullptr && *value != '\0';
    };
    return set("QT_QPA_PLATFORM") || set("DISPLAY") || set("WAYLAND_DISPLAY");
}

}  // namespace window
