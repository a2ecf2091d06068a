#pragma once

#include <QDialog>

#include <cstdint>

class QLabel;
class QProgressBar;
class QPushButton;

namespace window {

// Shows how far a long run is: the source's name, how much of it has been
// read, and, once the pace is steady, the speed and the time left; with the
// button "Отмена". Escape, the button and closing the dialog all ask the run
// to stop; the dialog then stays up, saying so, until the run has ended, and
// its owner takes it down.
class RunProgressDialog : public QDialog {
    Q_OBJECT

public:
    // `waitsOn`: the folder a file step waits on, empty for the long part.
    RunProgressDialog(QWidget* owner, const QString& sourceName, const QString& waitsOn = {});

    // Nothing read yet (sourceSize 0): a busy bar. `pace` may be empty.
    void showRead(std::uint64_t bytesConsumed, std::uint64_t sourceSize, const QString& pace = {});

    QLabel* text = nullptr;
    QProgressBar* bar = nullptr;
    QLabel* amount = nullptr;
    QLabel* pace = nullptr;
    QPushButton* cancel = nullptr;

signals:
    void stopRequested();

public slots:
    // Escape and closing come here too.
    void reject() override;

private:
    bool stopAsked_ = false;
    QString waitsOn_;
};

}  // namespace window
