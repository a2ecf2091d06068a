/*
 * Drives modal message boxes in tests. A 10 ms poll finds each newly visible QMessageBox, records
 * its title, text, icon, buttons, cursor, size and whether its label fits its wrapped text. It
 * then clicks the next queued standard button. An empty queue or a missing button rejects the box
 * and sets unexpectedBox. A single-shot timeout sets timedOut and closes modal widgets until none
 * is active, so a waiting test returns.
 */
#include "modal_answerer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>

#include <algorithm>

#include "window/message_lines.h"

namespace testing_support {

bool labelHoldsItsText(const QMessageBox& box) {
    const auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    if (label == nullptr) return false;
    // The lines as the box draws them, from the top of the label's contents
    // (a margin is no room for them), and below the last baseline the
    // lowest ink the font has (an underscore's, a descender's).
    const QFontMetricsF metrics(label->font());
    // A negative indent counts as none here, so only a positive one narrows the room.
    const QRect room = label->contentsRect().adjusted(std::max(0, label->indent()), 0, 0, 0);
    const auto lines = window::messageLines(label->text(), metrics, room.width());
    const qreal lowestInk = std::max(metrics.boundingRect(QStringLiteral("_")).bottom(),
                                     metrics.boundingRect(QStringLiteral("ру")).bottom());
    // Example: 3 lines, spacing 20, descent 4, lowest ink 5 give 3*20-4+5 = 61, which must not
    // exceed the room's height.
    const qreal needed = static_cast<qreal>(lines.size()) * metrics.lineSpacing() - metrics.descent() + lowestInk;
    return needed <= room.height();
}

ModalAnswerer::ModalAnswerer(std::deque<QMessageBox::StandardButton> answers, int timeoutMs)
    : answers_(std::move(answers)) {
    connect(&pollTimer_, &QTimer::timeout, this, &ModalAnswerer::poll);
    pollTimer_.start(10);
    timeout_.setSingleShot(true);
    connect(&timeout_, &QTimer::timeout, this, [this] {
        timedOut = true;
        while (QWidget* modal = QApplication::activeModalWidget()) modal->close();
    });
    timeout_.start(timeoutMs);
}

void ModalAnswerer::poll() {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    // current_ keeps a box that is still showing after its answer from being recorded and answered
    // again.
    if (box == nullptr || box == current_ || !box->isVisible()) return;
    current_ = box;

    SeenBox record;
    record.title = box->windowTitle();
    record.text = box->text();
    record.icon = box->icon();
    // Button texts without their access-key marks.
    for (QAbstractButton* button : box->buttons()) record.buttons << button->text().remove(QLatin1Char('&'));
    if (QPushButton* defaultButton = box->defaultButton())
        record.defaultButton = defaultButton->text().remove(QLatin1Char('&'));
    record.waitCursorShown = QGuiApplication::overrideCursor() != nullptr;
    record.width = box->width();
    record.height = box->height();
    record.textFits = labelHoldsItsText(*box);
    seen << record;

    if (answers_.empty()) {
        unexpectedBox = true;
        box->reject();
        return;
    }
    const QMessageBox::StandardButton answer = answers_.front();
    answers_.pop_front();
    // A box without the queued button returns null here and is rejected instead.
    if (QAbstractButton* button = box->button(answer)) {
        button->click();
    } else {
        unexpectedBox = true;
        box->reject();
    }
}

}  // namespace testing_support
