#pragma once

// Why the window can't be shown, written to standard error when the program
// starts where there is no display (UTF-8). One line: the program's name,
// then every reason found, joined by "; ".

#include <string>
#include <string_view>

namespace texts {

inline std::string quotedName(std::string_view name) { return "«" + std::string(name) + "»"; }

// Neither DISPLAY nor WAYLAND_DISPLAY is set: nothing was tried.
inline constexpr char noDisplayLine[] =
    "Удаление дублей: нет дисплея (не задан DISPLAY или WAYLAND_DISPLAY), окно показать негде.";

// A display plugin that is not installed.
inline constexpr char noWaylandPlugin[] = "нет модуля Qt для Wayland (установите пакет qt6-wayland)";
inline constexpr char noX11Plugin[] = "нет модуля Qt для X11 (установите пакет libqt6gui6)";
inline std::string noPlugin(std::string_view platform) { return "нет модуля Qt " + quotedName(platform); }

// A plugin that is there but opens no display.
inline constexpr char noX11Display[] = "нет дисплея X11 (не задан DISPLAY)";
inline std::string x11DisplayNotOpening(std::string_view display) {
    return "дисплей X11 " + quotedName(display) + " не открывается";
}
inline std::string waylandDisplayNotOpening(std::string_view display) {
    return "дисплей Wayland " + quotedName(display) + " не открывается";
}
inline std::string pluginOpensNoDisplay(std::string_view platform) {
    return "модуль Qt " + quotedName(platform) + " не открывает дисплей";
}

// Nothing more precise is known.
inline constexpr char noDisplayOpens[] = "ни один дисплей не открывается";
inline std::string requestedPlatformNotOpening(std::string_view platform) {
    return "платформа Qt " + quotedName(platform) + " (QT_QPA_PLATFORM) не открывается";
}

inline std::string nowhereToShowLine(std::string_view reasons) {
    return "Удаление дублей: окно показать негде: " + std::string(reasons) + ".";
}

}  // namespace texts
