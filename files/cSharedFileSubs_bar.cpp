/*
 * Wraps a status-bar widget as a copy progress callback and passes it into the matching
 * cSharedFileSubs copy calls.
 */
#include "files/cSharedFileSubs_bar.h"

#include "core/cSharedProgress.h"
#include "files/cSharedFileSubs.h"

namespace filesubs {

namespace {

cSharedFileSubs::CopyBar BarIn(QWidget* StatusBar)
{
    // No widget gives an empty callback, so the copy draws no bar.
    if (!StatusBar)
        return nullptr;
    // The callback holds only the widget pointer, so the widget must outlive the copy.
    return [StatusBar](double done, double whole, const std::string& text) {
        cSharedProgress::Instance().ShowProgressString(StatusBar, done, whole, text, 0, 0);
    };
}

} // namespace

bool CopyFile(cSharedFileSubs& Files, const std::string& Sourcefilename, const rt::UserNamedPath& DestFilename,
              QWidget* StatusBar)
{
    return Files.CopyFile(Sourcefilename, DestFilename, BarIn(StatusBar));
}

std::int32_t CopyFileWithRetCode(cSharedFileSubs& Files, const std::string& Sourcefilename,
                                 const rt::UserNamedPath& DestFilename, QWidget* StatusBar)
{
    return Files.CopyFileWithRetCode(Sourcefilename, DestFilename, BarIn(StatusBar));
}

} // namespace filesubs
