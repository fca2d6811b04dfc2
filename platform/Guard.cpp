/*
 * Builds the failure texts from an error's number and description and hands them, with the
 * procedure and module names, to the action trail; the header's Guard and GuardDash record through
 * these.
 */
#include "platform/Guard.h"

#include "platform/LibraryForm.h"
#include "platform/Trail.h"

namespace rt {

std::string FailureText(const RtError& e)
{
    // With description "X" and number 5, the older library form gives "X(5)", any other form "X
    // (5)".
    const char* open = CurrentLibraryForm() == LibraryForm::Older ? "(" : " (";
    return e.description() + open + std::to_string(e.number()) + ")";
}

std::string FailureTextDash(const RtError& e)
{
    return std::to_string(e.number()) + "-" + e.description();
}

void RecordFailure(const RtError& e, std::string_view procedure, std::string_view module)
{
    RecordInTrail(FailureText(e), procedure, module);
}

void RecordFailureDash(const RtError& e, std::string_view procedure, std::string_view module)
{
    RecordInTrail(FailureTextDash(e), procedure, module);
}

} // namespace rt
