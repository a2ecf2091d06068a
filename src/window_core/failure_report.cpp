/*
 * Turns the exception that ended a run into report text by rethrowing it and matching on its type.
 */
#include "window_core/failure_report.h"

#include "removal/run_failure.h"

namespace window_core {

std::string failureReportText(const std::exception_ptr& failure) {
    // A null pointer gives the bare unforeseen-failure line, as an exception not derived from
    // std::exception does.
    if (!failure) return "Непредвиденный сбой.";
    try {
        std::rethrow_exception(failure);
    } catch (const removal::RunFailure& raised) {
        return std::string(removal::failureKindTitle(raised.kind())) + ".\n\n" + raised.what();
    } catch (const std::exception& raised) {
        return std::string("Непредвиденный сбой.\n\n") + raised.what();
    } catch (...) {
        return "Непредвиденный сбой.";
    }
}

}  // namespace window_core
