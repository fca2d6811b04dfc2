#include "reader/mSharedBookmarks.h"

#include <memory>

#include "core/cSHAREDSettings.h"
#include "files/cSharedFileSubs.h"
#include "platform/AppPaths.h"
#include "platform/Guard.h"
#include "platform/Variant.h"

namespace mSharedBookmarks {

namespace {

const char* const kModule = "mSHAREDBookmarks";

bool g_ready = false;
std::unique_ptr<cSHAREDSettings> g_settings;
std::string g_file;

// The store exists once initialiseifnecessary has run; a step before that
// fails as an object that is not set.
cSHAREDSettings& Store()
{
    if (!g_settings) rt::Raise(rt::errObjectNotSet);
    return *g_settings;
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
        const std::string name = cSharedFileSubs::Instance().FileOnly(BookPath);
        if (name.empty()) return;
        Store().StoreSetting(name, rt::Variant(static_cast<long>(Position)));
    });
}

int32_t retrievebookmark(const std::string& BookPath)
{
    initialiseifnecessary();
    int32_t position = 0;
    rt::Guard("function retrievebookmark", kModule, [&] {
        const std::string name = cSharedFileSubs::Instance().FileOnly(BookPath);
        const rt::Variant value = Store().RetrieveSetting(name);
        position = value.IsEmpty() ? 0 : rt::CLng(value);
    });
    return position;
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
}

} // namespace mSharedBookmarks
