/*
 * Answers a load request with a message box; no book is chosen or loaded.
 */
#include "stub/modDummy.h"

#include "platform/Interaction.h"

namespace modDummy {

void ShowLoadNotSupported()
{
    rt::Interaction().MsgBox("Loading is not supported in this version.", rt::vbOKOnly, "");
}

} // namespace modDummy
