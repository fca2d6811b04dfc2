/*
 * Shows a new date dialog for a single question and returns its date. It returns 0 when the dialog
 * is cancelled or any step inside the guard fails.
 */
#include "spare/cSharedGetDate.h"

#include <memory>

#include "platform/Guard.h"
#include "spare/fSHAREDGetDate.h"

double cSharedGetDate::GetDate(const std::optional<std::string>& Title, double DefaultDate)
{
    double result = 0;
    rt::Guard("GetDate", "mSHAREDGetDate", [&] {
        auto dialog = std::make_unique<fSHAREDGetDate>(dateSubs_);
        result = dialog->GetDate(Title, DefaultDate);
        if (dialog->Cancelled) result = 0;
    });
    return result;
}
