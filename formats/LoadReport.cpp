/*
 * Asks whether a load should stop, letting the windows paint before asking.
 */
#include "formats/LoadReport.h"

namespace bookloaders {

bool LoadReport::StopAsked() const
{
    // Without a stop request the load runs to its end.
    if (!StopRequested)
        return false;
    Paint();
    return StopRequested();
}

} // namespace bookloaders
