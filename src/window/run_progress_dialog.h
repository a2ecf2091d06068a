#pragma once

#include <QDialog>

#include <cstdint>

class QLabel;
class QProgressBar;
class QPushButton;

namespace window {

// Shows how much of the source a long run has read, with the button
// "Отмена". Escape, the button and closing the dialog all ask the run to
// stop; the dialog then stays up, saying so, until the run has ended, and
// its owner takes it down.
class RunProgressDialog : public QDialog {
    Q_OBJECT

public:
    explicit RunProgressDialog(QWidget* owner);

    void showRead(std::uint64_t bytesConsumed, std::uint64_t sourceSize);
    bool stopAsked() const noexcept { return stopAsked_; }

    QLabel* text = nullptr;
    QProgressBar* bar = nullptr;
    QPushButton* cancel = nullptr;

signals:
    void stopRequested();

public slots:
    // Escape and closing come here too.
    void reject() override;

private:
    bool stopAsked_ = false;
};

}  // namespace window
