#include "reader/mSharedBookmarks.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <utility>

#include "core/cSHAREDSettings.h"
#include "files/cSharedFileSubs.h"
#include "platform/AppPaths.h"
#include "platform/Guard.h"
#include "platform/HeldFiles.h"
#include "platform/OwnedFolders.h"
#include "platform/Variant.h"
#include "reader/ArchiveBooks.h"

namespace mSharedBookmarks {

namespace {

const char* const kModule = "mSHAREDBookmarks";

bool g_ready = false;
std::unique_ptr<cSHAREDSettings> g_settings;
std::string g_file;
// The archive opened last at a member.
MemberOpened g_opened;

// The store exists once initialiseifnecessary has run; a step before that
// fails as an object that is not set.
cSHAREDSettings& Store()
{
    if (!g_settings) rt::Raise(rt::errObjectNotSet);
    return *g_settings;
}

// A book of an archive: the archive's path, the member's file name and the
// books the archive holds.
struct ArchiveBook {
    std::string archive;
    std::string member;
    int32_t books = 0;
};

// The member's copy whose record was read last, and what it names: a record
// never changes once written, and every relayout stores and reads the open
// book's place.
std::string g_copyRead;
std::optional<ArchiveBook> g_bookOfCopy;

// The book of an archive whose member's copy is at path, as the record of
// the copy's folder names it; none for any other path. An earlier build's
// record tells no count of books: the archive is listed, and one that cannot
// be read counts as one book.
std::optional<ArchiveBook> BookOfMemberCopy(const std::string& path)
{
    if (!g_copyRead.empty() && path == g_copyRead)
        return g_bookOfCopy;
    // Only a folder of ours has a record: any other path is its own book.
    const rt::FsPath folder = rt::OwnFolderHolding(rt::FsPath::Of(path));
    const std::optional<rt::FolderOwner> owner = folder.empty() ? std::nullopt : rt::ReadFolderOwner(folder.native());
    if (!owner || owner->archive.empty())
        return std::nullopt;
    const int32_t books = owner->books > 0 ? owner->books : reader::BooksInArchive(owner->archive);
    g_copyRead = path;
    g_bookOfCopy = ArchiveBook{owner->archive, cSharedFileSubs::Instance().FileOnly(path), std::max(books, 1)};
    return g_bookOfCopy;
}

// The book of an archive that path names: a member's copy, or the archive
// the reader opened last at a member (named as the load was given it).
std::optional<ArchiveBook> ArchiveBookAt(const std::string& path)
{
    if (g_opened.ArchivePath.empty() || path != g_opened.ArchivePath)
        return BookOfMemberCopy(path);
    std::optional<ArchiveBook> book = BookOfMemberCopy(g_opened.MemberPath);
    if (book) book->archive = path;
    return book;
}

// The name the place of the book at path is kept under (mSharedBookmarks.h).
std::string BookName(const std::string& path, const std::optional<ArchiveBook>& book)
{
    cSharedFileSubs& files = cSharedFileSubs::Instance();
    if (!book)
        return files.FileOnly(path);
    const std::string archive = files.FileOnly(book->archive);
    return book->books > 1 ? archive + "/" + book->member : archive;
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
        const std::string name = BookName(BookPath, ArchiveBookAt(BookPath));
        if (name.empty()) return;
        Store().StoreSetting(name, rt::Variant(static_cast<long>(Position)));
    });
}

int32_t retrievebookmark(const std::string& BookPath)
{
    initialiseifnecessary();
    int32_t position = 0;
    rt::Guard("function retrievebookmark", kModule, [&] {
        const std::optional<ArchiveBook> book = ArchiveBookAt(BookPath);
        rt::Variant value = Store().RetrieveSetting(BookName(BookPath, book));
        // Where an earlier build kept the place of a member's copy.
        if (value.IsEmpty() && book && !book->member.empty())
            value = Store().RetrieveSetting(book->member);
        position = value.IsEmpty() ? 0 : rt::CLng(value);
    });
    return position;
}

MemberOpened openingarchivemember(MemberOpened Opened) { return std::exchange(g_opened, std::move(Opened)); }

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
    g_opened = {};
    g_copyRead.clear();
    g_bookOfCopy.reset();
}

} // namespace mSharedBookmarks
