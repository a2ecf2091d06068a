#include "window/message_lines.h"

#include <QFontMetricsF>

#include <algorithm>

namespace window {

namespace {

const QChar openQuote(0x00AB);
const QChar closeQuote(0x00BB);

bool isPath(const QString& piece) { return piece.contains(QLatin1Char('/')); }

// The pieces of a line of the message, each kept whole where it fits.
QStringList piecesOf(const QString& line) {
    QStringList pieces;
    const QStringList words = line.split(QLatin1Char(' '));
    for (qsizetype at = 0; at < words.size(); ++at) {
        QString piece = words[at];
        // A quote holding a path is one piece, spaces and all.
        if (piece.startsWith(openQuote)) {
            qsizetype end = at;
            while (end < words.size() && !words[end].contains(closeQuote)) ++end;
            if (end < words.size() && end > at) {
                const QString quoted = words.mid(at, end - at + 1).join(QLatin1Char(' '));
                if (isPath(quoted)) {
                    piece = quoted;
                    at = end;
                }
            }
        }
        pieces.append(piece);
    }
    return pieces;
}

// Where a piece wider than a line may break: after each folder separator,
// and where nothing else is left, after any character.
qsizetype fittingPrefix(const QString& piece, const QFontMetricsF& metrics, qreal room) {
    qsizetype best = 0;
    for (qsizetype end = piece.indexOf(QLatin1Char('/')); end >= 0; end = piece.indexOf(QLatin1Char('/'), end + 1)) {
        if (metrics.horizontalAdvance(piece.left(end + 1)) > room) break;
        best = end + 1;
    }
    if (best > 0) return best;
    for (qsizetype end = 1; end <= piece.size(); ++end) {
        if (metrics.horizontalAdvance(piece.left(end)) > room) break;
        best = end;
    }
    return best;
}

}  // namespace

QStringList messageLines(const QString& text, const QFontMetricsF& metrics, qreal width) {
    QStringList lines;
    for (const QString& paragraph : text.split(QLatin1Char('\n'))) {
        QString line;
        const auto fits = [&](const QString& candidate) { return metrics.horizontalAdvance(candidate) <= width; };
        for (const QString& piece : piecesOf(paragraph)) {
            const QString joined = line.isEmpty() ? piece : line + QLatin1Char(' ') + piece;
            if (fits(joined)) {
                line = joined;
                continue;
            }
            if (!line.isEmpty() && fits(piece)) {
                lines.append(line);
                line = piece;
                continue;
            }
            // Wider than a line: what fits after the line's text, then whole
            // lines of it.
            QString rest = piece;
            if (!line.isEmpty()) line += QLatin1Char(' ');
            while (!fits(line + rest)) {
                qsizetype taken = fittingPrefix(rest, metrics, width - metrics.horizontalAdvance(line));
                if (taken == 0 && !line.trimmed().isEmpty()) {
                    lines.append(line.trimmed());
                    line.clear();
                    continue;
                }
                taken = std::max<qsizetype>(taken, 1);  // not even one character fits: it stands alone
                lines.append(line + rest.left(taken));
                rest.remove(0, taken);
                line.clear();
            }
            line += rest;
        }
        lines.append(line);
    }
    return lines;
}

}  // namespace window
