#pragma once

#include <functional>

#include "removal/filter/run_progress.h"
#include "removal/removal_command.h"

namespace window_core {

// A RemovalView whose long part and file steps both run on a thread of
// their own, with the progress dialog once they take long: a dead mount
// holds that thread, never the window's. The presenter says how.
class OffThreadView : public removal::RemovalView {
public:
    void runLong(const std::function<void(removal::RunProgress&)>& work) override { runOffTheWindowsThread(work, {}); }
    bool runFileStep(const std::function<void()>& step, const std::string& folder) override {
        return runOffTheWindowsThread([&](removal::RunProgress&) { step(); }, folder);
    }

protected:
    // Runs `work` on a thread of its own; false when the user asked to stop
    // meanwhile. `waitsOn` names the folder a file step waits on (empty for
    // the long part, which reads the source it has open).
    virtual bool runOffTheWindowsThread(const std::function<void(removal::RunProgress&)>& work,
                                        const std::string& waitsOn) = 0;
};

}  // namespace window_core
