#include "reader/mSharedBookmarks.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "core/cSHAREDSettings.h"
#include "files/cSharedFileSubs.h"
#include "platform/AppPaths.h"
#include "platform/Cp1252.h"
#include "platform/Guard.h"
#include "platform/Variant.h"
#include "reader/ArchiveBooks.h"

namespace mSharedBookmarks {

namespace {

const char* const kModule = "mSHAREDBookmarks";

bool g_ready = false;
std::unique_ptr<cSHAREDSettings> g_settings;
std::string g_file;
// The book of an archive opened last, and the path that stands for it.
std::optional<BookOpened> g_opened;

// The store exists once initialiseifnecessary has run; a step before that
// fails as an object that is not set.
cSHAREDSettings& Store()
{
    if (!g_settings) rt::Raise(rt::errObjectNotSet);
    return *g_settings;
}

// The book of an archive that path stands for: the one the reader opened
// last (by the archive as the load was given it, or by its copy History
// opened); none for any other path.
const reader::ArchiveBook* ArchiveBookAt(const std::string& path)
{
    return g_opened && !g_opened->Path.empty() && path == g_opened->Path ? &g_opened->Book : nullptr;
}

// The name the place of the book at path is kept under (mSharedBookmarks.h).
std::string BookName(const std::string& path, const reader::ArchiveBook* book)
{
    return book ? PlaceKey(*book) : cSharedFileSubs::Instance().FileOnly(path);
}

// Where earlier builds kept the place of the book, read while its own key
// has none (mSharedBookmarks.h); an empty value when none may be read.
rt::Variant EarlierPlace(cSHAREDSettings& store, const reader::ArchiveBook& book)
{
    cSharedFileSubs& files = cSharedFileSubs::Instance();
    const std::string archive = files.FileOnly(book.Archive);
    const std::string name = files.FileOnly(book.Member);
    // An archive that could not be read is taken to hold this book alone, as
    // earlier builds took it.
    const bool alone = !book.Books || reader::FileNameNamesItAlone(*book.Books, book.Member);
    const bool onlyBook = book.RecordBooks > 0 ? book.RecordBooks == 1 : !book.Books || book.Books->size() <= 1;
    rt::Variant value;
    if (name != book.Member && alone)
        value = store.RetrieveSetting(archive + "/" + name);
    if (value.IsEmpty() && onlyBook)
        value = store.RetrieveSetting(archive);
    if (value.IsEmpty() && alone)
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
        const reader::ArchiveBook* book = ArchiveBookAt(BookPath);
        rt::Variant value = Store().RetrieveSetting(BookName(BookPath, book));
        if (value.IsEmpty() && book)
            value = EarlierPlace(Store(), *book);
        position = value.IsEmpty() ? 0 : rt::CLng(value);
    });
    return position;
}

std::optional<BookOpened> openingarchivebook(std::optional<BookOpened> Opened)
{
    return std::exchange(g_opened, std::move(Opened));
}

std::string PlaceKey(const reader::ArchiveBook& book)
{
    return cSharedFileSubs::Instance().FileOnly(book.Archive) + "/" + book.Member;
}

bool haskeptplace(const reader::ArchiveBook& book)
{
    initialiseifnecessary();
    bool kept = false;
    rt::Guard("function haskeptplace", kModule, [&] { kept = !Store().RetrieveSetting(PlaceKey(book)).IsEmpty(); });
    return kept;
}

bool SharePlace(const std::string& name, const std::string& other)
{
    const auto key = [](std::string text) {
        text.erase(std::remove(text.begin(), text.end(), ','), text.end());
        return cp1252::ToLower(text);
    };
    return key(name) == key(other);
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
    g_opened.reset();
}

} // namespace mSharedBookmarks
