#include "window_win32/long_word_wrap.h"

namespace window_win32 {

namespace {

bool isSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }
bool isSpace(wchar_t c) { return c == L' ' || c == L'\n' || c == L'\r' || c == L'\t'; }

// The longest start of word that fits, at least one character; shortened to
// end after its last separator when that keeps at least half of it.
std::size_t firstLineLength(std::wstring_view word, int maxWidth,
                            const std::function<int(std::wstring_view)>& measure) {
    std::size_t fits = 1;
    while (fits < word.size() && measure(word.substr(0, fits + 1)) <= maxWidth) ++fits;
    if (fits == word.size()) return fits;
    for (std::size_t end = fits; end > fits / 2; --end)
        if (isSeparator(word[end - 1])) return end;
    return fits;
}

}  // namespace

std::wstring wrapLongWords(std::wstring_view text, int maxWidth, const std::function<int(std::wstring_view)>& measure) {
    std::wstring wrapped;
    wrapped.reserve(text.size() + text.size() / 16);
    std::size_t at = 0;
    while (at < text.size()) {
        if (isSpace(text[at])) {
            wrapped += text[at++];
            continue;
        }
        std::size_t end = at;
        while (end < text.size() && !isSpace(text[end])) ++end;
        std::wstring_view word = text.substr(at, end - at);
        while (measure(word) > maxWidth) {
            const std::size_t line = firstLineLength(word, maxWidth, measure);
            wrapped += word.substr(0, line);
            wrapped += L'\n';
            word.remove_prefix(line);
        }
        wrapped += word;
        at = end;
    }
    return wrapped;
}

}  // namespace window_win32
