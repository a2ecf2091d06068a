#include "window/run_progress_dialog.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

#include "window/frm2.h"

namespace window {

namespace {

constexpr int barSteps = 1000;  // the share in tenths of a per cent: the bar moves smoothly

}  // namespace

RunProgressDialog::RunProgressDialog(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("runProgressDialog"));
    setWindowTitle(QString::fromUtf8(applicationTitle));
    // Not modal: a modal dialog would keep the window manager's close of the
    // main window from reaching it, and closing the window must stop the
    // run. The run keeps the main window from taking input instead.
    setWindowModality(Qt::NonModal);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    // The owner shows the wait cursor over itself; here the user points at
    // "Отмена" with the ordinary arrow.
    setCursor(Qt::ArrowCursor);

    text = new QLabel(QString::fromUtf8("Идёт удаление дублей. Прочитано из исходного файла:"), this);
    text->setTextFormat(Qt::PlainText);
    bar = new QProgressBar(this);
    bar->setRange(0, barSteps);
    bar->setValue(0);
    bar->setFormat(QStringLiteral("%p %"));
    cancel = new QPushButton(QString::fromUtf8("Отмена"), this);
    cancel->setDefault(true);
    connect(cancel, &QPushButton::clicked, this, &RunProgressDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(text);
    layout->addWidget(bar);
    layout->addWidget(cancel, 0, Qt::AlignRight);
    setMinimumWidth(360);
    setFixedHeight(sizeHint().height());
}

void RunProgressDialog::showRead(std::uint64_t bytesConsumed, std::uint64_t sourceSize) {
    // Nothing read yet (a file still being opened or created): a bar that
    // shows only that the program is busy.
    if (sourceSize == 0) {
        bar->setRange(0, 0);
        return;
    }
    bar->setRange(0, barSteps);
    // A file that grew while it was read counts as read in full.
    const std::uint64_t share = std::min<std::uint64_t>(bytesConsumed, sourceSize) * barSteps / sourceSize;
    bar->setValue(static_cast<int>(share));
}

void RunProgressDialog::reject() {
    if (stopAsked_) return;
    stopAsked_ = true;
    text->setText(QString::fromUtf8("Удаление прерывается…"));
    cancel->setEnabled(false);
    emit stopRequested();
}

}  // namespace window
