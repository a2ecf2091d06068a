#pragma once

#include <QWidget>

#include <array>
#include <functional>
#include <memory>

#include "removal/removal_command.h"
#include "window_core/layout.h"
#include "window_core/presenter.h"
#include "window_core/window_port.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace window {

class RunProgressDialog;
class WaitCursorCover;

using texts::applicationTitle;

// The least width of the window's message boxes: enough that a window
// manager never shortens their title.
int messageBoxMinimumWidth();

// The main window: two file names, the overwrite check box and the button.
// It draws what its presenter says and forwards its events there; the
// presenter runs the removal command.
class frm2 : public QWidget, public window_core::WindowPort {
    Q_OBJECT

public:
    // Makes the window's presenter; tests give one whose runs they hold.
    using PresenterMaker = std::function<std::unique_ptr<window_core::Presenter>(window_core::WindowPort&)>;

    explicit frm2(QWidget* parent = nullptr, const PresenterMaker& makePresenter = {});
    ~frm2() override;

    window_core::Presenter& presenter() { return *presenter_; }

    // What ends the application after the failure report; tests replace it.
    void setFailureExit(std::function<void(int status)> exit) { failureExit_ = std::move(exit); }
    // What ends the application at once when the user closes it while a
    // step waits on a folder that doesn't answer; tests replace it.
    void setAbandonExit(std::function<void(int status)> exit) { abandonExit_ = std::move(exit); }
    // When a long run's progress dialog comes up; tests replace the clock.
    void setLongRunTiming(window_core::LongRunTiming timing) { presenter_->setLongRunTiming(std::move(timing)); }

    // WindowPort. The fields as Qt's widgets hold them (a field keeps the
    // bytes of a name that isn't UTF-8) and the desktop's file dialog.
    std::string fieldPath(removal::PathRole role) const override;
    std::string fieldCaption(removal::PathRole role) const override;
    window_core::BoxState boxState() const override;
    std::vector<std::filesystem::path> rememberedFolders() const override;
    void chooseFile(removal::PathRole role, const window_core::FileDialogStart& start) override;
    // Message boxes wide enough for their title, "Да" and "Нет" even without
    // Qt's translations.
    void showInfo(const std::string& text) override;
    bool askYesNo(const std::string& question) override;
    void showFailure(const std::string& report) override;
    // Qt's override cursor; while the dialog is up, a cover keeps the wait
    // cursor over this window only.
    void showWaitCursor(bool wait) override;
    void openProgress(const std::string& sourceName, const std::string& waitsOn,
                      const window_core::ProgressReading& reading) override;
    void showProgress(const window_core::ProgressReading& reading) override;
    void showStopping() override;
    void closeProgress() override;
    // Events processed with the window's input held back; a queued call
    // wakes the loop.
    void waitForRun(std::chrono::milliseconds lookEvery, const std::function<void()>& look,
                    const std::function<bool()>& finished) override;
    void wakeWindowsThread() override;
    void closeWindow() override;
    void endAfterFailure() override;
    void endAtOnce() override;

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
    std::function<void(int)> failureExit_;
    std::function<void(int)> abandonExit_;
    RunProgressDialog* dialog_ = nullptr;  // while the progress dialog is up
    WaitCursorCover* cover_ = nullptr;
    std::unique_ptr<window_core::Presenter> presenter_;
};

}  // namespace window
