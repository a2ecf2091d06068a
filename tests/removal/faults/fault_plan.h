#pragma once

// What the fault seam (faulty_system.cpp) does to the calls of a run: it
// counts every call that touches a file, and on request fails one of them
// with a chosen error, or "crashes" at one: from that call on every call
// fails and nothing more reaches the disk, as after a kill or a power cut.
// Files still close when the run lets go of them, as a dead process's do.

#include <cstddef>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "removal/system/system.h"

namespace removal_tests {

enum class FaultMode { None, FailOne, CrashFrom };

class FaultPlan {
public:
    FaultPlan() { names_.reserve(callsWithoutAllocating); }
    // Counts calls from 1 again and lets them all through.
    void reset();
    // Fails call number `call` (from 1) with `error`; the others go through.
    void failCall(std::size_t call, const removal::system::Error& error);
    // Fails call number `call` and every one after it with `error`.
    void crashAt(std::size_t call, const removal::system::Error& error);

    // Called by the fault seam before each counted call: the error it is to
    // return instead of making the call, if any.
    std::optional<removal::system::Error> admit(const char* name);

    std::size_t calls() const;
    // The seam's name of call number `call` (from 1).
    std::string nameOf(std::size_t call) const;
    // Whether the chosen call came, that is whether a fault was injected.
    bool struck() const;

private:
    static constexpr std::size_t callsWithoutAllocating = 4096;

    mutable std::mutex mutex_;
    FaultMode mode_ = FaultMode::None;
    std::size_t target_ = 0;
    removal::system::Error error_;
    std::vector<const char*> names_;
};

// The one plan the fault seam consults.
FaultPlan& faultPlan();

}  // namespace removal_tests
