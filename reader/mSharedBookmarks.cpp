#include "reader/mSharedBookmarks.h"

#include <memory>

#include "core/cSHAREDSettings.h"
#include "files/cSharedFileSubs.h"
#include "platform/AppPaths.h"
#include "platform/Cp1252.h"
#include "platform/Guard.h"
#include "platform/HeldFiles.h"
#include "platform/OwnedFolders.h"
#include "platform/Variant.h"

namespace mSharedBookmarks {

namespace {

const char* const kModule = "mSHAREDBookmarks";

bool g_ready = false;
std::unique_ptr<cSHAREDSettings> g_settings;
std::string g_file;
// The archive opened last at a member, and that member's name.
std::string g_archiveOpened;
std::string g_memberOpened;

// The store exists once initialiseifnecessary has run; a step before that
// fails as an object that is not set.
cSHAREDSettings& Store()
{
    if (!g_settings) rt::Raise(rt::errObjectNotSet);
    return *g_settings;
}

// The member's copy whose record was read last, and the archive it names:
// a record never changes once written, and every relayout stores and reads
// the open book's place.
std::string g_copyRead;
std::string g_archiveOfCopy;

// The archive whose member's copy is at path, as the record of the copy's
// folder names it; "" for any other path.
std::string ArchiveOfMemberCopy(const std::string& path)
{
    if (!g_copyRead.empty() && path == g_copyRead)
        return g_archiveOfCopy;
    // Only a folder of ours has a record: any other path is its own book.
    const rt::FsPath folder = rt::OwnFolderHolding(rt::FsPath::Of(path));
    const std::optional<rt::FolderOwner> owner = folder.empty() ? std::nullopt : rt::ReadFolderOwner(folder.native());
    if (!owner)
        return {};
    g_copyRead = path;
    g_archiveOfCopy = owner->archive;
    return g_archiveOfCopy;
}

bool SameName(const std::string& a, const std::string& b) { return cp1252::ToUpper(a) == cp1252::ToUpper(b); }

// The name the book's place is kept under: the archive's for a member's copy.
std::string BookName(const std::string& path)
{
    cSharedFileSubs& files = cSharedFileSubs::Instance();
    const std::string archive = ArchiveOfMemberCopy(path);
    return files.FileOnly(archive.empty() ? path : archive);
}

// The name an earlier build kept the place of the book at path under, when
// that is another than its own: the member's, for a member's copy and for
// the archive just opened at that member.
std::string MemberName(const std::string& path, const std::string& name)
{
    cSharedFileSubs& files = cSharedFileSubs::Instance();
    std::string member;
    if (!SameName(files.FileOnly(path), name)) member = files.FileOnly(path);
    else if (!g_archiveOpened.empty() && SameName(name, g_archiveOpened)) member = g_memberOpened;
    return SameName(member, name) ? std::string() : member;
}

} // namespace

void initialiseifnecessary()
{
    if (g_ready) return;
    g_ready = true; // first, so that loadbookmarks does not come back here
    rt::Guard("sub initialiseifnecessary", kModule, [] { g_settings = std::make_unique<cSHAREDSettings>(); });
    rt::Guard("sub initialiseifnecessary", kModule, [] { g_file = rt::DataFolder() + "/BookMarks.ini"; });
    rt::Guard("sub initialiseifnecessary", kModule, [] { loadbookmarks(); });
}

void loadbookmarks()
{
    initialiseifnecessary();
    rt::Guard("sub loadbookmarks", kModule, [] { Store().LoadSettings(g_file); });
}

void savebookmarks()
{
    initialiseifnecessary();
    rt::Guard("sub savebookmarks", kModule, [] { Store().SaveSettings(g_file); });
}

cSHAREDSettings::SaveOutcome savebookmarkstellingcaller()
{
    initialiseifnecessary();
    auto outcome = cSHAREDSettings::SaveOutcome::Failed;
    rt::Guard("sub savebookmarks", kModule, [&] { outcome = Store().SaveSettingsTellingCaller(g_file); });
    return outcome;
}

void storebookmark(const std::string& BookPath, int32_t Position)
{
    if (BookPath.empty()) return;
    initialiseifnecessary();
    rt::Guard("sub storebookmark", kModule, [&] {
        if (cSharedFileSubs::Instance().FileOnly(BookPath).empty()) return;
        const std::string name = BookName(BookPath);
        if (name.empty()) return;
        Store().StoreSetting(name, rt::Variant(static_cast<long>(Position)));
    });
}

int32_t retrievebookmark(const std::string& BookPath)
{
    initialiseifnecessary();
    int32_t position = 0;
    rt::Guard("function retrievebookmark", kModule, [&] {
        const std::string name = BookName(BookPath);
        rt::Variant value = Store().RetrieveSetting(name);
        if (const std::string member = MemberName(BookPath, name); value.IsEmpty() && !member.empty())
            value = Store().RetrieveSetting(member);
        position = value.IsEmpty() ? 0 : rt::CLng(value);
    });
    return position;
}

void openingarchivemember(const std::string& ArchivePath, const std::string& MemberPath)
{
    cSharedFileSubs& files = cSharedFileSubs::Instance();
    g_archiveOpened = files.FileOnly(ArchivePath);
    g_memberOpened = files.FileOnly(MemberPath);
}

void eraseallbookmarks()
{
    initialiseifnecessary();
    rt::Guard("sub eraseallbookmarks", kModule, [] {
        // Read again first, so that the save also removes what other readers
        // saved since this one read the file.
        cSHAREDSettings& store = Store();
        store.LoadSettings(g_file);
        for (int32_t i = store.SettingsCount(); i >= 1; --i) store.DeleteSetting(i);
    });
    rt::Guard("sub eraseallbookmarks", kModule, [] { Store().SaveSettings(g_file); });
}

std::string BookmarksFile()
{
    initialiseifnecessary();
    return g_file;
}

void ResetForTests()
{
    g_ready = false;
    g_settings.reset();
    g_file.clear();
    g_archiveOpened.clear();
    g_memberOpened.clear();
    g_copyRead.clear();
    g_archiveOfCopy.clear();
}

} // namespace mSharedBookmarks
