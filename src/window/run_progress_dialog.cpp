#include "window/run_progress_dialog.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

#include "window/frm2.h"
#include "texts/progress_texts.h"
#include "texts/dialog_texts.h"
#include "texts/window_texts.h"

namespace window {

namespace {

constexpr int barSteps = 1000;  // the share in tenths of a per cent: the bar moves smoothly

QLabel* plainLabel(const QString& caption, QWidget* parent) {
    auto* label = new QLabel(caption, parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

}  // namespace

RunProgressDialog::RunProgressDialog(QWidget* owner, const QString& sourceName, const QString& waitsOn)
    : QDialog(owner), waitsOn_(waitsOn) {
    setObjectName(QStringLiteral("runProgressDialog"));
    setWindowTitle(QString::fromUtf8(applicationTitle));
    setAccessibleName(QString::fromUtf8(texts::progressDialogName));
    // Not modal: a modal dialog would keep the window manager's close of the
    // main window from reaching it, and closing the window must stop the
    // run. The run keeps the main window from taking input instead.
    setWindowModality(Qt::NonModal);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    // The owner shows the wait cursor over itself; here the user points at
    // "Отмена" with the ordinary arrow.
    setCursor(Qt::ArrowCursor);

    text =
        plainLabel(QString::fromUtf8(texts::runningBefore) + sourceName + QString::fromUtf8(texts::runningAfter), this);
    text->setObjectName(QStringLiteral("text"));
    bar = new QProgressBar(this);
    bar->setObjectName(QStringLiteral("bar"));
    bar->setAccessibleName(QString::fromUtf8(texts::barName));
    bar->setRange(0, 0);
    bar->setValue(0);
    bar->setFormat(QStringLiteral("%p %"));
    amount = plainLabel(QString(), this);
    amount->setObjectName(QStringLiteral("amount"));
    pace = plainLabel(QString(), this);
    pace->setObjectName(QStringLiteral("pace"));
    // Room for the lines that come later: the dialog's height is fixed.
    for (QLabel* line : {amount, pace}) line->setMinimumHeight(line->fontMetrics().height());
    cancel = new QPushButton(QString::fromUtf8(texts::cancelCaption), this);
    cancel->setDefault(true);
    connect(cancel, &QPushButton::clicked, this, &RunProgressDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(text);
    layout->addWidget(bar);
    layout->addWidget(amount);
    layout->addWidget(pace);
    layout->addWidget(cancel, 0, Qt::AlignRight);
    setMinimumWidth(400);
    showRead(0, 0);
    setFixedHeight(sizeHint().height());
}

void RunProgressDialog::showRead(std::uint64_t bytesConsumed, std::uint64_t sourceSize, const QString& paceText) {
    pace->setText(paceText);
    if (sourceSize == 0) {
        // A file still being opened or created: the bar only shows the
        // program is busy.
        bar->setRange(0, 0);
        amount->setText(QString::fromStdString(texts::waitingTextFor(waitsOn_.toStdString())));
        return;
    }
    bar->setRange(0, barSteps);
    // A file that grew while it was read counts as read in full.
    const std::uint64_t share = std::min<std::uint64_t>(bytesConsumed, sourceSize) * barSteps / sourceSize;
    bar->setValue(static_cast<int>(share));
    amount->setText(QString::fromStdString(texts::readText(bytesConsumed, sourceSize)));
}

void RunProgressDialog::reject() {
    if (stopAsked_) return;
    stopAsked_ = true;
    text->setText(QString::fromUtf8(texts::stoppingText));
    cancel->setEnabled(false);
    emit stopRequested();
}

}  // namespace window
