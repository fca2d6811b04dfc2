#pragma once
// The error convention: a guarded step that fails is recorded in the action
// trail with its procedure and module names, and the caller goes on with its
// next step. Use one Guard per step that must not stop the steps after it.
// An ending (rt::Ending: a stop or a refusal) is no failure: it passes every
// guard unrecorded, to the code that asked for the work.
#include <exception>
#include <string>
#include <string_view>
#include <utility>

#include "platform/Ending.h"
#include "platform/RtError.h"

namespace rt {

// "<description> (<number>)"; the older library form writes no blank before "(".
std::string FailureText(const RtError& e);
// "<number>-<description>", the form a few procedures log.
std::string FailureTextDash(const RtError& e);

// Records the failure in the action trail. Procedure and module names are
// views, so that a guard built from literals costs nothing while nothing fails.
void RecordFailure(const RtError& e, std::string_view procedure, std::string_view module);
void RecordFailureDash(const RtError& e, std::string_view procedure, std::string_view module);

// Runs body; a failure is recorded and swallowed. True when body finished.
// An ending goes on to the caller.
template <class F>
bool Guard(std::string_view procedure, std::string_view module, F&& body)
{
    try {
        std::forward<F>(body)();
        return true;
    } catch (const Ending&) {
        throw;
    } catch (...) {
        RecordFailure(ToRtError(std::current_exception()), procedure, module);
        return false;
    }
}

// As Guard, recording "<number>-<description>".
template <class F>
bool GuardDash(std::string_view procedure, std::string_view module, F&& body)
{
    try {
        std::forward<F>(body)();
        return true;
    } catch (const Ending&) {
        throw;
    } catch (...) {
        RecordFailureDash(ToRtError(std::current_exception()), procedure, module);
        return false;
    }
}

} // namespace rt
