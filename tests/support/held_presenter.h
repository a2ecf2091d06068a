#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "support/block_gate.h"
#include "window_core/presenter.h"

namespace testing_support {

// The presenter with its run slowed down as the test wants: file step
// number `holdFileStep` (from 1) waits at `stepGate` before its work, as a
// call into a dead share would hang; every block of the long part waits at
// `blockGate`, then sleeps `sleepPerBlock`, as slow media would.
class HeldPresenter : public window_core::Presenter {
public:
    using Presenter::Presenter;

    testing_support::BlockGate blockGate;
    testing_support::BlockGate stepGate;
    int holdFileStep = 0;
    int fileSteps = 0;
    int longRuns = 0;
    std::chrono::milliseconds sleepPerBlock{0};
    std::atomic<std::uint64_t> consumedAtLastBlock{0};
    std::thread::id windowsThread = std::this_thread::get_id();
    std::vector<bool> stepsOnTheWindowsThread;

    bool runFileStep(const std::function<void()>& step, const std::string& folder) override {
        const int number = ++fileSteps;
        return Presenter::runFileStep(
            [&] {
                stepsOnTheWindowsThread.push_back(std::this_thread::get_id() == windowsThread);
                if (number == holdFileStep) stepGate.pass();
                step();
            },
            folder);
    }
    void runLong(const std::function<void(removal::RunProgress&)>& work) override {
        ++longRuns;
        Presenter::runLong([&](removal::RunProgress& shown) {
            Held held(shown, *this);
            work(held);
        });
    }

private:
    struct Held : removal::RunProgress {
        Held(removal::RunProgress& shown, HeldPresenter& owner) : shown(shown), owner(owner) {}
        bool blockRead(std::uint64_t bytesConsumed, std::uint64_t sourceSize) override {
            owner.blockGate.pass();
            std::this_thread::sleep_for(owner.sleepPerBlock);
            owner.consumedAtLastBlock = bytesConsumed;
            return shown.blockRead(bytesConsumed, sourceSize);
        }
        removal::RunProgress& shown;
        HeldPresenter& owner;
    };
};

}  // namespace testing_support
