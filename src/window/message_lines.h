#pragma once

#include <QString>
#include <QStringList>

class QFontMetricsF;

namespace window {

// A message's lines at a width, for its box. Words break at spaces; a path
// (a word with a folder separator, or a «…» quote holding one) goes whole
// onto the next line where it fits there, and only where it is wider than a
// line is it broken, after a separator. Toolkit line breaking splits a path
// wherever the Unicode rules allow ("«/tmp/" | "nc5work»") and moves no
// path whole. What is wider than a line even so is cut where it reaches the
// edge. The message's own line ends stay.
QStringList messageLines(const QString& text, const QFontMetricsF& metrics, qreal width);

}  // namespace window
