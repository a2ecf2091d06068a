#include "window/display_start.h"

#include <QByteArray>
#include <QMutex>
#include <QRegularExpression>
#include <QtGlobal>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "texts/start_texts.h"

namespace window {

namespace {

// A message held back while the application starts, to be passed on later.
struct HeldMessage {
    QtMsgType type;
    QByteArray category;
    QByteArray file;
    QByteArray function;
    int line;
    QString text;
};

struct GuardState {
    bool active = false;
    QtMessageHandler previous = nullptr;
    QMutex mutex;  // the platform plugin may log from its own threads
    std::vector<HeldMessage> held;
    PlatformAttempts attempts;
};

// One start per program. Kept for the program's life, so that a message that
// a plugin thread logs just as the guard ends still finds it.
GuardState& guardState() {
    static GuardState state;
    return state;
}

QByteArray copyOf(const char* text) { return text != nullptr ? QByteArray(text) : QByteArray(); }

void guardHandler(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    GuardState& state = guardState();
    QMutexLocker lock(&state.mutex);
    if (qstrcmp(context.category, "qt.qpa.plugin") == 0) notePlatformMessage(state.attempts, text);
    if (type == QtFatalMsg) {
        // Qt would abort here. The plugin's own messages said why; say it once,
        // in the user's words, and end without a core dump.
        const QByteArray line = displayFailureLine(state.attempts, currentDisplayEnvironment()).toUtf8() + '\n';
        std::fwrite(line.constData(), 1, static_cast<std::size_t>(line.size()), stderr);
        std::fflush(stderr);
        std::_Exit(noDisplayStatus);
    }
    if (!state.active) {
        state.previous(type, context, text);
        return;
    }
    state.held.push_back({type, copyOf(context.category), copyOf(context.file), copyOf(context.function),
                                context.line, text});
}

QString variable(const char* name) { return qEnvironmentVariable(name); }

bool isWayland(const QString& platform) { return platform.startsWith(QLatin1String("wayland")); }

QString text(const std::string& utf8) { return QString::fromStdString(utf8); }

QString reasonForMissing(const QString& platform) {
    if (isWayland(platform)) return QString::fromUtf8(texts::noWaylandPlugin);
    if (platform == QLatin1String("xcb")) return QString::fromUtf8(texts::noX11Plugin);
    return text(texts::noPlugin(platform.toStdString()));
}

QString reasonForFailed(const QString& platform, const DisplayEnvironment& environment) {
    if (platform == QLatin1String("xcb")) {
        if (environment.x11Display.isEmpty()) return QString::fromUtf8(texts::noX11Display);
        return text(texts::x11DisplayNotOpening(environment.x11Display.toStdString()));
    }
    if (isWayland(platform)) {
        const QString name =
            environment.waylandDisplay.isEmpty() ? QStringLiteral("wayland-0") : environment.waylandDisplay;
        return text(texts::waylandDisplayNotOpening(name.toStdString()));
    }
    return text(texts::pluginOpensNoDisplay(platform.toStdString()));
}

}  // namespace

DisplayEnvironment currentDisplayEnvironment() {
    return {variable("DISPLAY"), variable("WAYLAND_DISPLAY"), variable("QT_QPA_PLATFORM")};
}

void notePlatformMessage(PlatformAttempts& attempts, const QString& message) {
    // Qt's wording: 'Could not find the Qt platform plugin "NAME" in "…"' for
    // a plugin that is not installed, 'Could not load … "NAME" … even though
    // it was found.' for one that could not open its display.
    static const QRegularExpression pattern(
        QStringLiteral(R"re(^Could not (find|load) the Qt platform plugin "([^"]+)")re"));
    const QRegularExpressionMatch match = pattern.match(message);
    if (!match.hasMatch()) return;
    QStringList& list = match.captured(1) == QLatin1String("find") ? attempts.missing : attempts.failed;
    if (!list.contains(match.captured(2))) list << match.captured(2);
}

QString displayFailureLine(const PlatformAttempts& attempts, const DisplayEnvironment& environment) {
    QStringList reasons;
    for (const QString& platform : attempts.missing) reasons << reasonForMissing(platform);
    for (const QString& platform : attempts.failed) {
        // Qt falls back to X11 after Wayland; without DISPLAY that attempt
        // only matters when nothing else explains the failure.
        const bool fallbackWithoutDisplay = platform == QLatin1String("xcb") && environment.x11Display.isEmpty();
        if (!fallbackWithoutDisplay || attempts.missing.size() + attempts.failed.size() == 1)
            reasons << reasonForFailed(platform, environment);
    }
    if (reasons.isEmpty()) {
        reasons << (environment.requested.isEmpty()
                        ? QString::fromUtf8(texts::noDisplayOpens)
                        : text(texts::requestedPlatformNotOpening(environment.requested.toStdString())));
    }
    return text(texts::nowhereToShowLine(reasons.join(QStringLiteral("; ")).toStdString()));
}

DisplayStartGuard::DisplayStartGuard() {
    GuardState& state = guardState();
    QMutexLocker lock(&state.mutex);
    state.active = true;
    state.previous = qInstallMessageHandler(guardHandler);
}

DisplayStartGuard::~DisplayStartGuard() {
    GuardState& state = guardState();
    QMutexLocker lock(&state.mutex);
    qInstallMessageHandler(state.previous);
    state.active = false;
    for (const HeldMessage& message : state.held) {
        const QMessageLogContext context(message.file.isNull() ? nullptr : message.file.constData(), message.line,
                                         message.function.isNull() ? nullptr : message.function.constData(),
                                         message.category.isNull() ? nullptr : message.category.constData());
        state.previous(message.type, context, message.text);
    }
    state.held.clear();
}

}  // namespace window
