// The text service's work on a control: kept apart from the text functions,
// which need no window.
#include "core/cSharedText_widgets.h"

#include <QLineEdit>

#include "platform/Clock.h"
#include "platform/Guard.h"
#include "platform/RtError.h"

namespace {

const char* const kModule = "cText";

} // namespace

void text::HighlightText(QLineEdit* TextControl)
{
    rt::Guard("HighlightText", kModule, [&] {
        if (!TextControl) rt::Raise(rt::errObjectNotSet);
        TextControl->setSelection(0, static_cast<int>(TextControl->text().size()));
    });
    rt::Guard("HighlightText", kModule, [] { rt::Pump().ProcessEvents(); });
}
