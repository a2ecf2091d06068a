/*
 * press runs the command one press at a time, then either reports its failure or closes the window
 * if a close came meanwhile; closeAsked defers the close and asks the current run to stop.
 */
#include "window_core/run_session.h"

#include <exception>

#include "texts/dialog_texts.h"
#include "texts/failure_texts.h"

namespace window_core {

void RunSession::press() {
    // A press during a run, such as one from the waiting loop, does nothing.
    if (running_) return;
    running_ = true;
    std::string failure;
    try {
        window_.runCommand();
    } catch (...) {
        failure = texts::failureReport(std::current_exception());
    }
    if (!failure.empty()) {
        // Still running meanwhile: a close during the report waits for it.
        window_.reportFailureAndEnd(failure);
        running_ = false;
        return;
    }
    running_ = false;
    if (closeWhenRunEnds_) {
        closeWhenRunEnds_ = false;
        window_.closeWindow();
    }
}

bool RunSession::closeAsked() {
    if (!running_) return true;
    closeWhenRunEnds_ = true;
    if (current == nullptr) return false;
    if (const std::string folder = current->waitsOn(); !folder.empty()) {
        if (window_.confirm(texts::closeWhileWaitingText(folder))) window_.endAtOnce();
        // The run may have ended while the question was up, which clears current.
        if (current == nullptr) return false;
    }
    current->requestStop();
    return false;
}

}  // namespace window_core
