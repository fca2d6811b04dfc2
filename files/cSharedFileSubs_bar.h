#pragma once
// Copies that draw their progress bar into a box of a window (a PictureBox,
// see core/cSharedProgress.h): the done bytes of the whole, with the source's
// name as the bar's text. Kept apart from cSharedFileSubs, which needs no
// window.
#include <cstdint>
#include <string>

#include "platform/UserNamedPath.h"

class QWidget;
class cSharedFileSubs;

namespace filesubs {

// cSharedFileSubs::CopyFile and CopyFileWithRetCode, drawing into StatusBar
// when one is given.
bool CopyFile(cSharedFileSubs& Files, const std::string& Sourcefilename, const rt::UserNamedPath& DestFilename,
              QWidget* StatusBar);
std::int32_t CopyFileWithRetCode(cSharedFileSubs& Files, const std::string& Sourcefilename,
                                 const rt::UserNamedPath& DestFilename, QWidget* StatusBar);

} // namespace filesubs
