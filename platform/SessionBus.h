#pragma once
// The desktop session's message bus. On an X11 desktop Qt's accessibility
// bridge joins it when the first window is made, and waits there until the
// bus has answered; a program that joins it on a helper while it starts
// finds the bus joined by the time its window is made.

#include "platform/WorkAhead.h"

namespace rt {

// Joins the session bus on a helper thread, when the program's windows go to
// an X11 display and the session names a bus (otherwise nothing is joined
// that the program would not join itself). Called once the application object
// is made; the task returned is waited for before the application object
// goes (it is declared after it).
HelperTask JoinSessionBusAhead();

} // namespace rt
