#include "platform/Guard.h"

#include "core/cSharedLogging.h"
#include "platform/LibraryForm.h"

namespace rt {

std::string FailureText(const RtError& e)
{
    const char* open = CurrentLibraryForm() == LibraryForm::Older ? "(" : " (";
    return e.description() + open + std::to_string(e.number()) + ")";
}

std::string FailureTextDash(const RtError& e)
{
    return std::to_string(e.number()) + "-" + e.description();
}

void RecordFailure(const RtError& e, const std::string& procedure, const std::string& module)
{
    try {
        cSharedLogging::Instance().AddAction(FailureText(e), procedure, module);
    } catch (...) {
        // The trail could not take it either; there is nowhere left to record it.
    }
}

void RecordFailureDash(const RtError& e, const std::string& procedure, const std::string& module)
{
    try {
        cSharedLogging::Instance().AddAction(FailureTextDash(e), procedure, module);
    } catch (...) {
    }
}

} // namespace rt
