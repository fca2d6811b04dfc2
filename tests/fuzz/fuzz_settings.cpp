// The settings file: whatever a file holds, loading it, saving the store and
// loading the saved file gives the same names and values in the same order,
// and saving again writes the same file.
#include <cstdio>
#include <utility>
#include <vector>

#include "FuzzCommon.h"
#include "core/cSHAREDSettings.h"
#include "platform/AppPaths.h"
#include "platform/Blanks.h"
#include "platform/Cp1252.h"
#include "platform/Variant.h"

namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;

Pairs Contents(cSHAREDSettings& store)
{
    Pairs pairs;
    for (int32_t i = 1; i <= store.SettingsCount(); ++i) {
        const std::string name = store.SettingNameByIndex(i);
        // A number is written with the blanks the runtime prints around it
        // ("TRUE" comes back as "-1 "): the same value.
        // Names are written upper-cased, as the file format has them.
        pairs.emplace_back(cp1252::ToUpper(name), rt::TrimBlanks(rt::CStr(store.RetrieveSetting(name))));
    }
    return pairs;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string folder = fuzz::FreshFolder("settings");
    const std::string first = folder + "/Quirelle.ini";
    // Saved under another of the program's own settings files, in the data
    // folder where the program keeps it.
    const std::string second = rt::DataFolder() + "/BookMarks.ini";
    fuzz::WriteFile(first, fuzz::AsString(data, size));
    cSHAREDSettings& store = cSHAREDSettings::Instance();
    store.LoadSettings(first);
    const Pairs loaded = Contents(store);
    fuzz::Check(store.SaveSettings(second), "the store could not be saved");
    store.LoadSettings(second);
    const Pairs again = Contents(store);
    if (again != loaded) {
        for (const auto& [name, value] : loaded)
            std::fprintf(stderr, "first:  [%s] [%s]\n", name.c_str(), value.c_str());
        for (const auto& [name, value] : again)
            std::fprintf(stderr, "second: [%s] [%s]\n", name.c_str(), value.c_str());
    }
    fuzz::Check(again == loaded, "load, save and load changed the settings");
    const std::string saved = fuzz::ReadFile(second);
    store.SaveSettings(second);
    fuzz::Check(fuzz::ReadFile(second) == saved, "a second save wrote another file");
    return 0;
}
