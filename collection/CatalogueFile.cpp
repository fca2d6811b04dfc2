/*
 * Decodes fetched index text, joins folder and file names, and replaces catalogue files whole
 * while collecting refusals. ReplaceCatalogueFile always rethrows a failure, first appending some
 * of them to a list shared by all callers under one mutex. TakeRefusals empties that list in a
 * single locked step, so each refusal is handed out once.
 */
#include "collection/CatalogueFile.h"

#include <mutex>
#include <utility>

#include "platform/AppPaths.h"
#include "platform/Cp1252.h"
#include "platform/FileSystem.h"
#include "platform/ReplaceReason.h"
#include "platform/RtError.h"

namespace gutcat {

namespace {

std::mutex g_refusedGuard;
std::vector<cSHAREDSettings::Refusal> g_refused;

} // namespace

std::string DecodeFetchedText(std::string_view bytes)
{
    // The byte-order mark is dropped whichever branch then takes the rest.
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
        const int number = rt::ToRtError(std::current_exception()).number();
        // Only these two errors can be kept: a permission denial always, a path or file access
        // error only when its reason is a missing folder; every failure is still rethrown.
        if (number == rt::errPermissionDenied || number == rt::errPathFileAccess) {
            const cSHAREDSettings::SaveOutcome why = cSHAREDSettings::RefusalOf(name);
            if (number == rt::errPermissionDenied || why == cSHAREDSettings::SaveOutcome::NoFolder) {
                const std::lock_guard<std::mutex> lock(g_refusedGuard);
                g_refused.push_back({"catalogue", why, name});
            }
        }
        throw;
    }
}

std::vector<cSHAREDSettings::Refusal> TakeRefusals()
{
    const std::lock_guard<std::mutex> lock(g_refusedGuard);
    return std::exchange(g_refused, {});
}

} // namespace gutcat
