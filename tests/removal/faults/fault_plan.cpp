/*
 * Keeps, under one mutex, the names of the calls the fault seam admits and the one fault chosen
 * for them. failCall and crashAt reset first, then set the mode, target and error; admit records
 * each call and returns the error for the target alone, or for it and every later call. The names'
 * room is reserved so admit never allocates.
 */
#include "fault_plan.h"

namespace removal_tests {

void FaultPlan::reset() {
    const std::lock_guard lock(mutex_);
    mode_ = FaultMode::None;
    target_ = 0;
    error_ = {};
    names_.clear();
    // Room for a run's calls taken now: a call counted while memory is
    // made to fail must not need any.
    names_.reserve(callsWithoutAllocating);
}

void FaultPlan::failCall(std::size_t call, const removal::system::Error& error) {
    reset();
    const std::lock_guard lock(mutex_);
    mode_ = FaultMode::FailOne;
    target_ = call;
    error_ = error;
}

void FaultPlan::crashAt(std::size_t call, const removal::system::Error& error) {
    reset();
    const std::lock_guard lock(mutex_);
    mode_ = FaultMode::CrashFrom;
    target_ = call;
    error_ = error;
}

std::optional<removal::system::Error> FaultPlan::admit(const char* name) {
    const std::lock_guard lock(mutex_);
    // At capacity calls are neither recorded nor faulted, so push_back never reallocates.
    if (names_.size() == names_.capacity()) return std::nullopt;  // past what is counted
    names_.push_back(name);
    const std::size_t call = names_.size();
    if (mode_ == FaultMode::FailOne && call == target_) return error_;
    if (mode_ == FaultMode::CrashFrom && call >= target_) return error_;
    return std::nullopt;
}

std::size_t FaultPlan::calls() const {
    const std::lock_guard lock(mutex_);
    return names_.size();
}

std::string FaultPlan::nameOf(std::size_t call) const {
    const std::lock_guard lock(mutex_);
    return call >= 1 && call <= names_.size() ? names_[call - 1] : "(none)";
}

bool FaultPlan::struck() const {
    const std::lock_guard lock(mutex_);
    // The target's number was reached, so the fault was returned at least once.
    return mode_ != FaultMode::None && target_ >= 1 && names_.size() >= target_;
}

FaultPlan& faultPlan() {
    static FaultPlan plan;
    return plan;
}

}  // namespace removal_tests
