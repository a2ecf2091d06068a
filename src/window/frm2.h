#pragma once

#include <QWidget>

#include <array>
#include <functional>

#include "removal/removal_command.h"
#include "window_core/layout.h"
#include "window_core/off_thread_view.h"
#include "window_core/run_session.h"
#include "window/long_run.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace window {

class WaitCursor;

using window_core::applicationTitle;

// The least width of the window's message boxes: enough that a window
// manager never shortens their title.
int messageBoxMinimumWidth();

// The main window: two file names, the overwrite check box and the button.
// Its only logic is the button's Click; everything else is the removal
// command's, reached through RemovalView.
class frm2 : public QWidget, public window_core::OffThreadView, private window_core::SessionWindow {
    Q_OBJECT

public:
    explicit frm2(QWidget* parent = nullptr);

    // RemovalView
    std::string pathText(int index) const override;
    std::string pathCaption(int index) const override;
    int overwriteWithoutAsking() const override;
    void showInfo(const std::string& text) override;
    removal::Answer askYesNo(const std::string& text) override;

    // What ends the application after the failure report; tests replace it.
    void setFailureExit(std::function<void(int status)> exit) { failureExit_ = std::move(exit); }
    // What ends the application at once when the user closes it while a
    // step waits on a folder that doesn't answer; tests replace it.
    void setAbandonExit(std::function<void(int status)> exit) { abandonExit_ = std::move(exit); }
    // When a long run's progress dialog comes up; tests replace the clock.
    void setLongRunTiming(LongRunTiming timing) { longRunTiming_ = std::move(timing); }

    // Control arrays, index 0 for the source and 1 for the result.
    std::array<QLineEdit*, 2> txtBox{};
    std::array<QLabel*, 2> lbl{};
    QCheckBox* chkBox = nullptr;
    QPushButton* cmd = nullptr;

public slots:
    void cmd_Click();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // The session's
    void runCommand() override;
    void reportFailureAndEnd(const std::string& report) override;
    void closeWindow() override;
    bool confirm(const std::string& question) override;
    void endAtOnce() override;

    bool runOffTheWindowsThread(const std::function<void(removal::RunProgress&)>& work,
                                const std::string& waitsOn) override;

    WaitCursor* waitCursor_ = nullptr;  // set while a run works
    std::function<void(int)> failureExit_;
    std::function<void(int)> abandonExit_;
    LongRunTiming longRunTiming_;
    window_core::RunSession session_{*this};
};

}  // namespace window
