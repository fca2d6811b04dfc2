#include "reader/mSharedBookmarks.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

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

// A book of an archive: the archive's path, the member's name as the record
// of its copy's folder names it (its whole name as the archive lists it; an
// earlier build's record may name it by its file name, where no other book of
// the archive has that name) and the count of books that record told (0
// when it told none).
struct ArchiveBook {
    std::string archive;
    std::string member;
    int32_t recordBooks = 0;
};

// The member's copy whose record was read last, and what it names: a record
// never changes once written, and every relayout stores and reads the open
// book's place.
std::string g_copyRead;
std::optional<ArchiveBook> g_bookOfCopy;
// The books of the archive listed last for a place kept by earlier builds,
// and the archive: listed once while the same copy's record stands.
std::string g_listedArchive;
std::optional<std::vector<std::string>> g_listedBooks;

// The book of an archive whose member's copy is at path, as the record of
// the copy's folder names it; none for any other path.
std::optional<ArchiveBook> BookOfMemberCopy(const std::string& path)
{
    if (!g_copyRead.empty() && path == g_copyRead)
        return g_bookOfCopy;
    g_copyRead.clear();
    g_bookOfCopy.reset();
    g_listedArchive.clear();
    // Only a folder of ours has a record: any other path is its own book.
    const rt::FsPath folder = rt::OwnFolderHolding(rt::FsPath::Of(path));
    const std::optional<rt::FolderOwner> owner = folder.empty() ? std::nullopt : rt::ReadFolderOwner(folder.native());
    if (owner && !owner->archive.empty() && !owner->member.empty()) {
        g_copyRead = path;
        g_bookOfCopy = ArchiveBook{owner->archive, owner->member, owner->books};
    }
    return g_bookOfCopy;
}

// The book of an archive that path names: a member's copy, or the archive
// the reader opened last at a member (named as the load was given it). Either
// way the record names the archive, as one spelling, whatever link or
// relative path led to it.
std::optional<ArchiveBook> ArchiveBookAt(const std::string& path)
{
    if (g_opened.ArchivePath.empty() || path != g_opened.ArchivePath)
        return BookOfMemberCopy(path);
    return BookOfMemberCopy(g_opened.MemberPath);
}

// The name the place of the book at path is kept under (mSharedBookmarks.h).
std::string BookName(const std::string& path, const std::optional<ArchiveBook>& book)
{
    cSharedFileSubs& files = cSharedFileSubs::Instance();
    if (!book)
        return files.FileOnly(path);
    return files.FileOnly(book->archive) + "/" + book->member;
}

// The archive's books; none when the archive cannot be read whole.
const std::optional<std::vector<std::string>>& BooksListed(const std::string& archive)
{
    if (g_listedArchive != archive) {
        g_listedBooks = reader::BooksInArchive(archive);
        g_listedArchive = archive;
    }
    return g_listedBooks;
}

// Where earlier builds kept the place of the book, read while its own key
// has none (mSharedBookmarks.h); an empty value when none may be read.
rt::Variant EarlierPlace(cSHAREDSettings& store, const ArchiveBook& book)
{
    cSharedFileSubs& files = cSharedFileSubs::Instance();
    const std::string archive = files.FileOnly(book.archive);
    const std::string name = files.FileOnly(book.member);
    // An archive that cannot be read is taken to hold this book alone, as
    // earlier builds took it.
    const auto alone = [&] {
        const std::optional<std::vector<std::string>>& books = BooksListed(book.archive);
        return !books || reader::FileNameNamesItAlone(*books, book.member);
    };
    const auto onlyBook = [&] {
        if (book.recordBooks > 0) return book.recordBooks == 1;
        const std::optional<std::vector<std::string>>& books = BooksListed(book.archive);
        return !books || books->size() <= 1;
    };
    rt::Variant value;
    if (name != book.member && alone())
        value = store.RetrieveSetting(archive + "/" + name);
    if (value.IsEmpty() && onlyBook())
        value = store.RetrieveSetting(archive);
    if (value.IsEmpty() && alone())
        value = store.RetrieveSetting(name);
    return value;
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
    rt::Guard("sub savebookmarks", kModule,
              [] { Store().SaveSettings(g_file, rt::ReplaceReason::OwnFixedFile, "bookmarks"); });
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
        if (value.IsEmpty() && book)
            value = EarlierPlace(Store(), *book);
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
    rt::Guard("sub eraseallbookmarks", kModule,
              [] { Store().SaveSettings(g_file, rt::ReplaceReason::OwnFixedFile, "bookmarks"); });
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
    g_listedArchive.clear();
    g_listedBooks.reset();
}

} // namespace mSharedBookmarks
