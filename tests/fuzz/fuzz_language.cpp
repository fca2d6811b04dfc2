// Language files: whatever a file holds, loading it as a language keeps every
// entry it read: each English text then finds one of the translations the
// file gave it.
#include <algorithm>
#include <cstdio>
#include <vector>

#include "FuzzCommon.h"
#include "core/cSharedLang.h"
#include "platform/Blanks.h"
#include "platform/Cp1252.h"

namespace {

struct Entry {
    std::string english;
    std::string translation;
};

// The entries as the language file's rules read them: lines end at CR, LF or
// CR LF; blanks trimmed, tabs dropped; blank and "#" lines skipped; the first
// kept line is the title.
std::vector<Entry> ExpectedEntries(const std::string& bytes)
{
    std::vector<Entry> entries;
    bool title = true;
    size_t start = 0;
    while (start < bytes.size()) {
        size_t end = bytes.find_first_of("\r\n", start);
        if (end == std::string::npos)
            end = bytes.size();
        std::string line = bytes.substr(start, end - start);
        start = end;
        if (start < bytes.size() && bytes[start] == '\r') {
            ++start;
            if (start < bytes.size() && bytes[start] == '\n')
                ++start;
        } else if (start < bytes.size()) {
            ++start;
        }
        line = rt::TrimBlanks(line);
        line.erase(std::remove(line.begin(), line.end(), '\t'), line.end());
        if (line.empty() || line[0] == '#')
            continue;
        if (title) {
            title = false;
            continue;
        }
        const size_t at = line.find("||");
        if (at == std::string::npos)
            continue;
        entries.push_back({rt::TrimBlanks(line.substr(0, at)), rt::TrimBlanks(line.substr(at + 2))});
    }
    return entries;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string folder = fuzz::FreshFolder("lang");
    fuzz::FreshFolder("lang/Languages");
    const std::string bytes = fuzz::AsString(data, size);
    fuzz::WriteFile(folder + "/Languages/Fuzzish.txt", bytes);
    cSharedLang& lang = cSharedLang::Instance();
    lang.ResetForTests();
    lang.OverrideLanguagePath(folder);
    lang.LoadAllLanguages();
    fuzz::Check(lang.LanguageCount() == 1, "the language file was not listed");
    lang.LoadLanguage(1);
    const std::vector<Entry> entries = ExpectedEntries(bytes);
    if (entries.size() > 2000)
        return 0;
    for (const Entry& entry : entries) {
        if (entry.english.empty())
            continue;
        const std::string found = lang.GetTranslation(entry.english);
        // Another entry whose English text differs only in case may answer first.
        const bool known = std::any_of(entries.begin(), entries.end(), [&](const Entry& e) {
            return cp1252::EqualsNoCase(e.english, entry.english) && e.translation == found;
        });
        if (!known)
            std::fprintf(stderr, "[%s] -> [%s]\n", entry.english.c_str(), found.c_str());
        fuzz::Check(known, "a loaded entry does not find its translation");
    }
    return 0;
}
