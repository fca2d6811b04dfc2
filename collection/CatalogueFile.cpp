#include "collection/CatalogueFile.h"

#include "platform/AppPaths.h"
#include "platform/Cp1252.h"
#include "platform/FileSystem.h"

namespace gutcat {


std::string DecodeFetchedText(std::string_view bytes)
{
    static constexpr std::string_view bom = "\xEF\xBB\xBF";
    if (bytes.substr(0, bom.size()) == bom)
        bytes.remove_prefix(bom.size());
    if (cp1252::LooksLikeUtf8(bytes))
        return cp1252::FromUtf8(bytes);
    return std::string(bytes);
}

std::string InFolder(const std::string& folder, const std::string& name)
{
    if (folder.empty())
        return name;
    return rt::AddSlashIfMissing(folder) + name;
}

} // namespace gutcat
