#include "window_win32/long_word_wrap.h"

#include <algorithm>
#include <vector>

namespace window_win32 {

namespace {

bool isSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }
bool isSpace(wchar_t c) { return c == L' ' || c == L'\t'; }

using Measure = std::function<int(std::wstring_view)>;

// A piece of a line that breaks only inside a path, after a separator: a
// word, or a path with its spaces. `gap` is the spaces before it.
struct Unit {
    std::wstring_view gap, text;
};

// Where the path that starts at `at` ends: the closing » of a quoted one,
// else the end of the line.
std::size_t pathEnd(std::wstring_view line, std::size_t at) {
    if (line[at] == L'«') {
        const std::size_t close = line.find(L'»', at);
        return close == std::wstring_view::npos ? line.size() : close + 1;
    }
    return line.size();
}

// The units of a line; spaces at its end make a last unit with no text.
std::vector<Unit> unitsOf(std::wstring_view line) {
    std::vector<Unit> units;
    std::size_t at = 0;
    while (at < line.size()) {
        const std::size_t gapStart = at;
        while (at < line.size() && isSpace(line[at])) ++at;
        if (at == line.size()) {
            units.push_back({line.substr(gapStart), {}});
            break;
        }
        std::size_t end = at;
        while (end < line.size() && !isSpace(line[end])) ++end;
        const std::wstring_view word = line.substr(at, end - at);
        const bool quoted = word.front() == L'«' && word.find(L'»') == std::wstring_view::npos;
        const bool path = word.find_first_of(L"\\/") != std::wstring_view::npos;
        if (quoted || (path && word.front() != L'«')) end = std::max(end, pathEnd(line, at));
        units.push_back({line.substr(gapStart, at - gapStart), line.substr(at, end - at)});
        at = end;
    }
    return units;
}

// The longest start of `text` within `room`, ending after a separator; 0
// when not even the first folder fits.
std::size_t headUpToSeparator(std::wstring_view text, int room, const Measure& measure) {
    std::size_t best = 0;
    for (std::size_t end = 1; end < text.size(); ++end) {
        if (!isSeparator(text[end - 1])) continue;
        if (measure(text.substr(0, end)) > room) break;
        best = end;
    }
    return best;
}

// The longest start of `text` within `room`, at least one character.
std::size_t headThatFits(std::wstring_view text, int room, const Measure& measure) {
    std::size_t fits = 1;
    while (fits < text.size() && measure(text.substr(0, fits + 1)) <= room) ++fits;
    return fits;
}

void wrapParagraph(std::wstring_view paragraph, int maxWidth, const Measure& measure, std::wstring& out) {
    std::wstring line;
    // Spaces where a line breaks stay at its end: wrapping only adds line
    // breaks, and the message is the same text without them.
    const auto endLine = [&](std::wstring_view trailing = {}) {
        out += line;
        out += trailing;
        out += L'\n';
        line.clear();
    };
    bool paragraphStart = true;
    for (const Unit& unit : unitsOf(paragraph)) {
        std::wstring_view rest = unit.text;
        // A new line starts without the spaces it broke at; the paragraph's
        // own first spaces stay.
        const std::wstring gap = line.empty() && !paragraphStart ? std::wstring() : std::wstring(unit.gap);
        paragraphStart = false;
        if (rest.empty() || measure(line + gap + std::wstring(rest)) <= maxWidth) {
            line += gap;
            line += rest;
            continue;
        }
        // A path too long for what is left of this line: its first folders
        // fill it where the path can't stand whole on a line of its own.
        bool first = true;
        while (!rest.empty()) {
            const std::wstring lead = line.empty() ? std::wstring() : (first ? gap : std::wstring());
            const int room = maxWidth - (line.empty() ? 0 : measure(line + lead));
            if (measure(line + lead + std::wstring(rest)) <= maxWidth) {
                line += lead;
                line += rest;
                break;
            }
            const bool wholeOnANewLine = !line.empty() && first && measure(rest) <= maxWidth;
            const std::size_t head = wholeOnANewLine ? 0 : headUpToSeparator(rest, room, measure);
            if (head > 0) {
                line += lead;
                line += rest.substr(0, head);
                rest.remove_prefix(head);
                endLine();
            } else if (!line.empty()) {
                endLine(first ? unit.gap : std::wstring_view());
            } else {
                // Not one folder fits a whole line: broken where it must.
                const std::size_t cut = headThatFits(rest, maxWidth, measure);
                line += rest.substr(0, cut);
                rest.remove_prefix(cut);
                if (!rest.empty()) endLine();
            }
            first = false;
        }
    }
    out += line;
}

}  // namespace

std::wstring wrapLines(std::wstring_view text, int maxWidth, const std::function<int(std::wstring_view)>& measure) {
    std::wstring wrapped;
    wrapped.reserve(text.size() + text.size() / 16);
    std::size_t at = 0;
    while (true) {
        const std::size_t end = text.find(L'\n', at);
        const std::wstring_view paragraph =
            text.substr(at, end == std::wstring_view::npos ? std::wstring_view::npos : end - at);
        wrapParagraph(paragraph, maxWidth, measure, wrapped);
        if (end == std::wstring_view::npos) break;
        wrapped += L'\n';
        at = end + 1;
    }
    return wrapped;
}

}  // namespace window_win32
