#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace testing_support {

// Holds a run's thread where it passes (at a block boundary, inside a file
// step) until the test lets it go: a read or a call as slow as the test
// wants, whatever the machine's speed.
class BlockGate {
public:
    void allow(int passes) {
        std::lock_guard lock(mutex_);
        allowed_ += passes;
        changed_.notify_all();
    }
    void openWide() {
        std::lock_guard lock(mutex_);
        open_ = true;
        changed_.notify_all();
    }
    bool holding() const {
        std::lock_guard lock(mutex_);
        return holding_;
    }
    // Lets the run pass once if it is waiting and nothing lets it pass yet;
    // says whether it did.
    bool letThroughIfHeld() {
        std::lock_guard lock(mutex_);
        if (!holding_ || open_ || allowed_ > 0) return false;
        allowed_ = 1;
        changed_.notify_all();
        return true;
    }
    int passes() const {
        std::lock_guard lock(mutex_);
        return passes_;
    }
    // On the run's thread. Never holds longer than 30 s, so that a broken
    // test still ends.
    void pass() {
        std::unique_lock lock(mutex_);
        holding_ = true;
        changed_.wait_for(lock, std::chrono::seconds(30), [this] { return open_ || allowed_ > 0; });
        if (allowed_ > 0) --allowed_;
        holding_ = false;
        ++passes_;
    }

private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    int passes_ = 0;
    int allowed_ = 0;
    bool open_ = false;
    bool holding_ = false;
};

}  // namespace testing_support
