#include "window/frm2.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QEvent>
#include <QFont>
#include <QFontDatabase>
#include <QGridLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionFrame>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "texts/dialog_texts.h"
#include "window/application.h"
#include "window/message_lines.h"
#include "window/path_chooser.h"
#include "window/path_field.h"
#include "window/run_loop.h"
#include "window/run_progress_dialog.h"
#include "window/twips.h"
#include "window/wait_cursor.h"
#include "texts/window_texts.h"

namespace window {

namespace {

// The classic dialog face at 8 points, or a face of its widths, so that the
// captions fit the widths of the layout.
QFont windowFont() {
    QFont font;
    font.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Microsoft Sans Serif"), QStringLiteral("Arial"),
                      QStringLiteral("Liberation Sans")});
    font.setPointSizeF(8);
    return font;
}

// The face the layout asks for at its size, or, where it isn't installed,
// the same face as the rest of the window: one family for every control.
// (Asked for alone, the classic face is mapped by fontconfig to another
// family altogether.)
QFont textBoxFont() {
    QFont font = windowFont();
    font.setPointSizeF(9.75);
    font.setWeight(QFont::Normal);
    return font;
}

// Where a text box draws its text's baseline, from its top: its contents
// rectangle, the text centred in it as the box does.
int textBaseline(const QLineEdit& field) {
    QStyleOptionFrame option;
    option.initFrom(&field);
    option.rect = field.rect();
    option.lineWidth = field.hasFrame() ? field.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, &field) : 0;
    option.midLineWidth = 0;
    option.state |= QStyle::State_Sunken;
    const QRect contents = field.style()->subElementRect(QStyle::SE_LineEditContents, &option, &field)
                               .marginsRemoved(field.textMargins());
    const QFontMetrics metrics = field.fontMetrics();
    return contents.y() + (contents.height() - metrics.height() + 1) / 2 + metrics.ascent();
}

// Screen readers take a plain top-level widget for a filler and don't
// announce its title; the main window is a window.
QAccessibleInterface* mainWindowAccessible(const QString& className, QObject* object) {
    if (className == QLatin1String("window::frm2") && object != nullptr && object->isWidgetType())
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Window);
    return nullptr;
}

}  // namespace

int messageBoxMinimumWidth() {
    // The title in the title bar's font, and room for the window manager's
    // icon and three buttons beside it.
    const QFontMetrics title(QFontDatabase::systemFont(QFontDatabase::TitleFont));
    return title.horizontalAdvance(QString::fromUtf8(applicationTitle)) + 160;
}

namespace {

// A message box whose size is settled before the window manager first sees
// it. Qt's box sizes itself to its text as it is shown; two things are added:
// - Room for its title: a box only as wide as "Сформировано 4 строк." has its
//   title shortened by the window manager ("Удал…ублей"). The box sizes
//   itself to its contents, so the room goes in as a spacer of its grid.
// - Its text's whole height: at a fractional scale (150 %) lines are
//   fractions of a pixel high, the label is sized to whole pixels short of
//   them, and the text is clipped at the label's edge (the last line lost the
//   underscore of "ddd_new.txt").
// Both happen before the box is mapped. A box grown once it was on the
// screen was moved by Qt to where Qt believed it stood, and under openbox,
// which hadn't told it yet, that was the screen's corner with the title bar
// above the screen.
class SettledBox;

// Draws a box's text in the lines messageLines() gives, which keep paths
// whole, in place of the label's own wrapping.
class MessageLinesPainter : public QObject {
public:
    explicit MessageLinesPainter(QLabel& label) : QObject(&label), label_(label) { label.installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLabel& label_;
};

class SettledBox : public QMessageBox {
public:
    SettledBox(Icon icon, const std::string& text, StandardButtons buttons, QWidget& owner)
        : QMessageBox(icon, QString::fromUtf8(applicationTitle), QString::fromStdString(text), buttons, &owner) {
        if (auto* grid = qobject_cast<QGridLayout*>(layout()))
            grid->addItem(new QSpacerItem(messageBoxMinimumWidth(), 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                          grid->rowCount(), 0, 1, grid->columnCount());
        // A name typed with '<' in it is not markup.
        setTextFormat(Qt::PlainText);
        if (auto* label = findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) new MessageLinesPainter(*label);
    }

    // Where the label draws its text: its contents, less its indent.
    static QRect textRect(const QLabel& label) {
        return label.contentsRect().adjusted(std::max(0, label.indent()), 0, 0, 0);
    }
    static QStringList linesOf(const QLabel& label) {
        return messageLines(label.text(), QFontMetricsF(label.font()), textRect(label).width());
    }

    // The height the label's lines take, their lowest ink (an underscore's,
    // below the font's descent) included, in whole pixels.
    static int neededHeight(const QLabel& label) {
        const QFontMetricsF metrics(label.font());
        const qreal lowestInk = std::max(metrics.boundingRect(QStringLiteral("_")).bottom(),
                                         metrics.boundingRect(QString::fromUtf8("ру")).bottom());
        const qreal below = std::max<qreal>(0, lowestInk - metrics.descent());
        const qreal text = static_cast<qreal>(linesOf(label).size()) * metrics.lineSpacing();
        return static_cast<int>(std::ceil(text + below)) + label.height() - label.contentsRect().height();
    }

protected:
    // Runs before the box is mapped: Qt's own handling has laid the label out
    // at its final width.
    void showEvent(QShowEvent* event) override {
        QMessageBox::showEvent(event);
        auto* label = findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        // A wider box wraps less; twice is enough for the height to settle.
        for (int round = 0; label != nullptr && round < 2; ++round) {
            // A pixel to spare for the window manager's rounding of the box.
            const int wanted = neededHeight(*label) + 1;
            if (label->height() >= wanted) break;
            label->setMinimumHeight(wanted);
            // The box sizes itself again on a layout request: now, not from
            // the queue once it is on the screen.
            QEvent request(QEvent::LayoutRequest);
            QCoreApplication::sendEvent(this, &request);
        }
        centreOverOwner();
    }

private:
    // Qt places a box by a guess at the frame it will get (10 px across, 40
    // down where there is no window manager); its owner's frame is known.
    void centreOverOwner() {
        const QWidget* owner = parentWidget() != nullptr ? parentWidget()->window() : nullptr;
        if (owner == nullptr || !owner->isVisible()) return;
        const QRect ownerFrame = owner->frameGeometry();
        const QRect ownerClient = owner->geometry();
        // The same window manager frames the box as it frames its owner.
        const QSize frameSize(width() + ownerFrame.width() - ownerClient.width(),
                              height() + ownerFrame.height() - ownerClient.height());
        QRect frame(QPoint(), frameSize);
        frame.moveCenter(ownerFrame.center());
        if (const QScreen* shown = owner->screen()) {
            const QRect room = shown->availableGeometry();
            frame.moveLeft(std::max(room.left(), std::min(frame.left(), room.right() + 1 - frame.width())));
            frame.moveTop(std::max(room.top(), std::min(frame.top(), room.bottom() + 1 - frame.height())));
        }
        // Placed by its client area, which the window manager keeps where it
        // is asked to (a frame's place would be only a request to it).
        setGeometry(QRect(frame.topLeft() + (ownerClient.topLeft() - ownerFrame.topLeft()), size()));
    }
};

bool MessageLinesPainter::eventFilter(QObject* watched, QEvent* event) {
    if (watched != &label_ || event->type() != QEvent::Paint) return false;
    QPainter painter(&label_);
    painter.setFont(label_.font());
    painter.setPen(label_.palette().color(label_.foregroundRole()));
    const QFontMetricsF metrics(label_.font());
    const QStringList lines = SettledBox::linesOf(label_);
    const QRect room = SettledBox::textRect(label_);
    // Centred up and down, as the label centres its text.
    qreal baseline =
        room.top() + (room.height() - static_cast<qreal>(lines.size()) * metrics.lineSpacing()) / 2 + metrics.ascent();
    for (const QString& line : lines) {
        painter.drawText(QPointF(room.left(), baseline), line);
        baseline += metrics.lineSpacing();
    }
    return true;
}

// A question with the buttons Да (the default) and Нет; true for Да.
bool askDaNet(QWidget& owner, const std::string& text) {
    SettledBox box(QMessageBox::Question, text, QMessageBox::Yes | QMessageBox::No, owner);
    box.setDefaultButton(QMessageBox::Yes);
    // Russian even where Qt's own translations are not installed; their
    // letters answer, as on Windows.
    box.button(QMessageBox::Yes)->setText(QString::fromUtf8(texts::yesCaption));
    box.button(QMessageBox::No)->setText(QString::fromUtf8(texts::noCaption));
    return box.exec() == QMessageBox::Yes;
}

}  // namespace

frm2::frm2(QWidget* parent, const PresenterMaker& makePresenter)
    : QWidget(parent),
      failureExit_([](int status) { QCoreApplication::exit(status); }),
      // The waiting thread can't be joined, nor its call taken back: the
      // process ends around it.
      abandonExit_([](int status) { std::_Exit(status); }),
      presenter_(makePresenter ? makePresenter(*this) : std::make_unique<window_core::Presenter>(*this)) {
    static const bool accessibleAsWindow = [] {
        QAccessible::installFactory(mainWindowAccessible);
        return true;
    }();
    static_cast<void>(accessibleAsWindow);
    setObjectName(QStringLiteral("frm2"));
    setWindowTitle(QString::fromUtf8(applicationTitle));
    setFont(windowFont());
    setWindowIcon(applicationIcon());
    const window_core::Frm2Layout& layout = window_core::frm2Layout;
    setFixedSize(twipsToPixels(layout.clientWidth), twipsToPixels(layout.clientHeight));

    for (std::size_t index = 0; index < 2; ++index) {
        txtBox[index] = new QLineEdit(QString::fromUtf8(layout.txtBox[index].text), this);
        txtBox[index]->setObjectName(QStringLiteral("txtBox(%1)").arg(index));
        txtBox[index]->setGeometry(twipsRect(layout.txtBox[index].twips));
        txtBox[index]->setFont(textBoxFont());
        txtBox[index]->setMaxLength(std::numeric_limits<int>::max());
        const removal::PathRole role = index == 0 ? removal::PathRole::Source : removal::PathRole::Result;
        installPathField(txtBox[index], [this, role] { presenter_->chooseFile(role); });

        lbl[index] = new QLabel(QString::fromUtf8(layout.lbl[index].text), this);
        lbl[index]->setObjectName(QStringLiteral("lbl(%1)").arg(index));
        lbl[index]->setGeometry(twipsRect(layout.lbl[index].twips));
        lbl[index]->setAlignment(Qt::AlignRight | Qt::AlignTop);
        // The caption's baseline on its box's text baseline, within the
        // label's place in the layout.
        const int baselineInLabel = txtBox[index]->y() + textBaseline(*txtBox[index]) - lbl[index]->y();
        lbl[index]->setContentsMargins(0, std::max(0, baselineInLabel - lbl[index]->fontMetrics().ascent()), 0, 0);
        lbl[index]->setTextFormat(Qt::PlainText);
        lbl[index]->setFocusPolicy(Qt::NoFocus);
        // Screen readers name the box by its caption. The caption holds no
        // '&', so the buddy adds no access key.
        lbl[index]->setBuddy(txtBox[index]);
    }

    chkBox = new QCheckBox(QString::fromUtf8(layout.chkBox.text), this);
    chkBox->setObjectName(QStringLiteral("chkBox"));
    chkBox->setGeometry(twipsRect(layout.chkBox.twips));
    chkBox->setTristate(false);

    cmd = new QPushButton(QString::fromUtf8(layout.cmd.text), this);
    cmd->setObjectName(QStringLiteral("cmd"));
    cmd->setGeometry(twipsRect(layout.cmd.twips));
    cmd->setAutoDefault(false);
    cmd->setDefault(false);
    connect(cmd, &QPushButton::clicked, this, &frm2::cmd_Click);

    const auto stop = [this](window_core::FocusStop control) -> QWidget* {
        switch (control) {
        case window_core::FocusStop::txtBox0: return txtBox[0];
        case window_core::FocusStop::txtBox1: return txtBox[1];
        case window_core::FocusStop::chkBox: return chkBox;
        case window_core::FocusStop::cmd: return cmd;
        }
        return nullptr;
    };
    for (std::size_t next = 1; next < window_core::tabOrder.size(); ++next)
        setTabOrder(stop(window_core::tabOrder[next - 1]), stop(window_core::tabOrder[next]));
    stop(window_core::tabOrder.front())->setFocus();
}

frm2::~frm2() { closeProgress(); }

namespace {

std::size_t indexOf(removal::PathRole role) { return role == removal::PathRole::Source ? 0 : 1; }

}  // namespace

std::string frm2::fieldPath(removal::PathRole role) const { return window::fieldPath(*txtBox.at(indexOf(role))); }

std::string frm2::fieldCaption(removal::PathRole role) const { return lbl.at(indexOf(role))->text().toStdString(); }

window_core::BoxState frm2::boxState() const {
    switch (chkBox->checkState()) {
    case Qt::Unchecked: return window_core::BoxState::Clear;
    case Qt::Checked: return window_core::BoxState::Checked;
    case Qt::PartiallyChecked: return window_core::BoxState::Greyed;
    }
    return window_core::BoxState::Clear;
}

void frm2::showInfo(const std::string& text) {
    SettledBox box(QMessageBox::NoIcon, text, QMessageBox::Ok, *this);
    box.exec();
}

bool frm2::askYesNo(const std::string& question) { return askDaNet(*this, question); }

void frm2::showFailure(const std::string& report) {
    SettledBox box(QMessageBox::Critical, report, QMessageBox::Ok, *this);
    box.exec();
}

void frm2::showWaitCursor(bool wait) { window::showWaitCursor(wait); }

void frm2::openProgress(const std::string& sourceName, const std::string& waitsOn,
                        const window_core::ProgressReading& reading) {
    cover_ = new WaitCursorCover(*this);
    dialog_ = new RunProgressDialog(this, QString::fromStdString(sourceName), QString::fromStdString(waitsOn));
    connect(dialog_, &RunProgressDialog::stopRequested, this, [this] { presenter_->stopAsked(); });
    showProgress(reading);
    dialog_->show();
    dialog_->activateWindow();
}

void frm2::showProgress(const window_core::ProgressReading& reading) {
    if (dialog_ != nullptr)
        dialog_->showRead(reading.bytesConsumed, reading.sourceSize, QString::fromStdString(reading.paceText));
}

void frm2::showStopping() {
    if (dialog_ != nullptr) dialog_->reject();
}

void frm2::closeProgress() {
    delete dialog_;
    dialog_ = nullptr;
    delete cover_;
    cover_ = nullptr;
}

std::vector<std::filesystem::path> frm2::rememberedFolders() const { return window::rememberedFolders(); }

void frm2::chooseFile(removal::PathRole role, const window_core::FileDialogStart& start) {
    openFileDialog(txtBox.at(indexOf(role)), role, start);
}

void frm2::waitForRun(std::chrono::milliseconds lookEvery, const std::function<void()>& look,
                      const std::function<bool()>& finished) {
    waitWhileRunning(
        *this, [this]() -> QWidget* { return dialog_; }, lookEvery, look, finished);
}

void frm2::wakeWindowsThread() {
    // Posting is safe from any thread; the event itself does nothing.
    QMetaObject::invokeMethod(
        this, [] {}, Qt::QueuedConnection);
}

// Closing the window ends the program, but never in the middle of a run:
// the presenter says when.
void frm2::closeEvent(QCloseEvent* event) {
    if (presenter_->closeAsked()) {
        QWidget::closeEvent(event);
        return;
    }
    event->ignore();
}

void frm2::cmd_Click() { presenter_->press(); }

void frm2::closeWindow() { close(); }

void frm2::endAfterFailure() { failureExit_(1); }

void frm2::endAtOnce() { abandonExit_(0); }

}  // namespace window
