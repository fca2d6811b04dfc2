#include "collection/CatalogueFile.h"

#include <atomic>

#include "platform/AppPaths.h"
#include "platform/Cp1252.h"
#include "platform/FileSystem.h"
#include "platform/ReplaceReason.h"
#include "platform/RtError.h"

namespace gutcat {

namespace {

std::atomic<int> g_readOnlyRefusals{0};

} // namespace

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

void ReplaceCatalogueFile(const std::string& name, const std::string& text)
{
    try {
        rt::ReplaceWholeFile(name, text, rt::ReplaceReason::OwnFixedFile);
    } catch (...) {
        if (rt::ToRtError(std::current_exception()).number() == rt::errPermissionDenied)
            ++g_readOnlyRefusals;
        throw;
    }
}

int TakeReadOnlyRefusals() { return g_readOnlyRefusals.exchange(0); }

} // namespace gutcat
