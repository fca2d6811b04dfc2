/*
 * Turns a book's file name into its own settings file in a folder, or into the folder's shared
 * file, with one case-insensitive check that keeps a book's own file off the five reserved roots.
 */
#include "printing/PrintSettingsFile.h"

#include "files/cSharedFileSubs.h"
#include "platform/Cp1252.h"

namespace printing {

bool IsReservedSettingsRoot(const std::string& root)
{
    static const char* const kReserved[] = {"QUIRELLE", "BOOKMARKS", "PAGESET", "UPDATER", "RECENT"};
    const std::string upper = cp1252::ToUpper(root);
    for (const char* name : kReserved)
        if (upper == name)
            return true;
    return false;
}

std::string BookSettingsFile(const std::string& folder, const std::string& bookFileName)
{
    const std::string root = cSharedFileSubs::Instance().Fileroot(cSharedFileSubs::Instance().FileOnly(bookFileName));
    // An empty root gives "" just as a reserved one does.
    if (root.empty() || IsReservedSettingsRoot(root))
        return "";
    return folder + "/" + root + ".ini";
}

std::string SharedSettingsFile(const std::string& folder) { return folder + "/" + kSharedSettingsName; }

} // namespace printing
