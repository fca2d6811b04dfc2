/*
 * Keeps one process-wide translation state: the list of language files with their titles, and a
 * table of English and translated text pairs for the loaded language. LoadAllLanguages scans the
 * Languages folder and takes each file's first kept line as its title. LoadLanguage reads one file
 * into the table and sorts it by the English side, which the binary search in FindTranslationIndex
 * depends on. RevertToEnglish swaps each pair and sorts again, so the table then maps translated
 * texts back to English. Failures inside are caught by rt::Guard, and the state stays as far as it
 * got.
 */
#include "core/cSharedLang.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include <QFontDatabase>
#include <QStringList>

#include "core/cSHAREDSubs.h"
#include "platform/FileSystem.h"
#include "platform/AppPaths.h"
#include "platform/Blanks.h"
#include "platform/Collection.h"
#include "platform/Cp1252.h"
#include "platform/FileTable.h"
#include "platform/Guard.h"
#include "platform/LibraryForm.h"
#include "platform/RtError.h"

namespace {

const char* const kModule = "mLang";
// Positions in the table are 16-bit; further entries of a file are not read.
constexpr size_t kMaxEntries = 32767;

// A line of a language file as the rules read it: trimmed, tabs removed.
std::string CleanLine(const std::string& raw)
{
    std::string line = rt::TrimBlanks(raw);
    std::erase(line, '\t');
    return line;
}

// Lines are cleaned before this test, so "  # note" counts as a comment, and an empty line is
// skipped the same way.
bool IsComment(const std::string& line) { return line.empty() || line[0] == '#'; }

// Ignores letter case and surrounding blanks; used for the name template.txt and for the two end
// probes of FindTranslationIndex.
bool StringsEqual(const std::string& a, const std::string& b)
{
    return cp1252::EqualsNoCase(rt::TrimBlanks(a), rt::TrimBlanks(b));
}

// With the older library form no languages are listed or loaded, and GetTranslation hands every
// text back unchanged.
bool ReducedService() { return rt::CurrentLibraryForm() == LibraryForm::Older; }

bool DeveloperMode() { return cSHAREDSubs::Instance().InIDE(); }

// Calls body for each kept line of a language file; a failure to open or
// read ends the lines and goes to the caller.
template <class F>
void ForEachKeptLine(const std::string& path, F&& body)
{
    // The file number comes from rt::FreeFile; the catch closes it before rethrowing, so a read
    // failure does not leave the file open.
    const int n = rt::FreeFile();
    rt::Open(n, path, rt::OpenMode::Input);
    try {
        while (!rt::Eof(n)) {
            const std::string line = CleanLine(rt::LineInput(n));
            if (IsComment(line))
                continue;
            if (!body(line))
                break;
        }
    } catch (...) {
        rt::Close(n);
        throw;
    }
    rt::Close(n);
}

} // namespace

cSharedLang& cSharedLang::Instance()
{
    static cSharedLang instance;
    return instance;
}

// Assigning a fresh object also clears initialised_, so the next call sets the path back to the
// program folder; LangID, FormFontName and the font cache are cleared too.
void cSharedLang::ResetForTests()
{
    *this = cSharedLang();
}

void cSharedLang::EnsureInitialised()
{
    if (initialised_)
        return;
    initialised_ = true;
    // Only the first call sets the path; a later OverrideLanguagePath stays in force until
    // ResetForTests.
    languagePath_ = rt::ProgramFolder();
    languageFiles_.clear();
    languageTitles_.clear();
}

std::string cSharedLang::LanguageFolder() const
{
    std::string folder = languagePath_;
    if (!folder.empty() && folder.back() != '/' && folder.back() != '\\')
        folder += '/';
    return folder + "Languages";
}

void cSharedLang::OverrideLanguagePath(const std::string& NewPath)
{
    EnsureInitialised();
    std::error_code ec;
    // An empty or missing folder keeps the current path. The lists are not reloaded here, so
    // LoadAllLanguages must follow before the new folder's languages appear.
    if (NewPath.empty() || !std::filesystem::is_directory(rt::NativePath(NewPath), ec))
        return;
    std::string path = NewPath;
    // One trailing separator is dropped, so "C:\Suite\" becomes "C:\Suite" and LanguageFolder adds
    // its own.
    if (path.back() == '\\' || path.back() == '/')
        path.pop_back();
    languagePath_ = path;
}

std::int16_t cSharedLang::LanguageCount()
{
    EnsureInitialised();
    return static_cast<std::int16_t>(languageTitles_.size());
}

std::string cSharedLang::LanguageTitle(std::int16_t Index)
{
    EnsureInitialised();
    // Index 0 is English, which has no title here.
    if (Index < 1 || static_cast<size_t>(Index) > languageTitles_.size())
        rt::Raise(rt::errSubscript);
    return languageTitles_[Index - 1];
}

std::string cSharedLang::BeforeBreak(const std::string& line)
{
    std::string result;
    rt::Guard("BeforeBreak", kModule, [&] {
        // Splits at the first "||" only: "Open || Öffnen" gives "Open", and AfterBreak gives
        // "Öffnen"; a line without "||" gives "" on both sides.
        const size_t at = line.find("||");
        if (at != std::string::npos)
            result = rt::TrimBlanks(line.substr(0, at));
    });
    return result;
}

std::string cSharedLang::AfterBreak(const std::string& line)
{
    std::string result;
    rt::Guard("AfterBreak", kModule, [&] {
        const size_t at = line.find("||");
        if (at != std::string::npos)
            result = rt::TrimBlanks(line.substr(at + 2));
    });
    return result;
}

void cSharedLang::LoadAllLanguages()
{
    EnsureInitialised();
    rt::Guard("LoadAllLanguages", kModule, [&] {
        // The lists are emptied first, so under reduced service or with an unreadable folder
        // LanguageCount is 0.
        languageFiles_.clear();
        languageTitles_.clear();
        if (ReducedService())
            return;
        const std::string folder = LanguageFolder();
        for (const rt::FolderEntry& e : rt::ReadFolder(folder))
            if (!e.folder && rt::ExtensionListed(e.name, ".txt"))
                languageFiles_.push_back(e.name);
        if (languageFiles_.empty())
            return;
        // Walks backwards so erasing an entry does not skip the one after it; template.txt is
        // dropped in any letter case.
        for (size_t i = languageFiles_.size(); i-- > 0;)
            if (StringsEqual(languageFiles_[i], "template.txt"))
                languageFiles_.erase(languageFiles_.begin() + static_cast<std::ptrdiff_t>(i));
        std::vector<std::string> found;
        for (size_t i = 0; i < languageFiles_.size(); ++i) {
            std::string title;
            // Each file is read in its own Guard, so an unreadable file costs only its title.
            rt::Guard("LoadAllLanguages", kModule, [&] {
                ForEachKeptLine(folder + "/" + languageFiles_[i], [&](const std::string& line) {
                    title = line;
                    return false;
                });
            });
            // A file with no kept line gets a title by position: the third file gives "Language
            // 3". languageTitles_ stays parallel to languageFiles_, which LoadLanguage relies on.
            if (title.empty()) {
                languageTitles_.push_back("Language " + std::to_string(i + 1));
            } else {
                languageTitles_.push_back(title);
                found.push_back(title);
            }
        }
        // Languages.lst receives only the titles read from files, in byte order; a write failure
        // closes the file and goes to the outer Guard.
        if (DeveloperMode()) {
            std::stable_sort(found.begin(), found.end());
            const int n = rt::FreeFile();
            rt::Open(n, folder + "/Languages.lst", rt::OpenMode::Output);
            try {
                for (const std::string& title : found)
                    rt::PrintLine(n, title);
            } catch (...) {
                rt::Close(n);
                throw;
            }
            rt::Close(n);
        }
    });
}

void cSharedLang::LoadLanguage(std::int16_t LanguageNum)
{
    EnsureInitialised();
    rt::Guard("LoadLanguage", kModule, [&] {
        // Asking for English while English is loaded does nothing; any other request of 0 or less
        // reverses the table.
        if (loadedLanguage_ == "English" && LanguageNum == 0)
            return;
        if (LanguageNum < 1) {
            RevertToEnglish();
            return;
        }
        if (ReducedService())
            return;
        // An index out of range raises in LanguageTitle before the table is touched. Asking for
        // the language already loaded keeps the table as it is.
        if (LanguageTitle(LanguageNum) == loadedLanguage_)
            return;
        table_.clear();
        // hasTable_ is set before reading, so a failure part-way leaves the entries read so far,
        // which the second Guard still sorts.
        hasTable_ = true;
        bool first = true;
        ForEachKeptLine(LanguageFolder() + "/" + languageFiles_[LanguageNum - 1], [&](const std::string& line) {
            if (first) {
                loadedLanguage_ = line;
                first = false;
                return true;
            }
            if (table_.size() >= kMaxEntries)
                return false;
            // A line without "||" becomes an entry whose sides are both empty.
            table_.push_back({BeforeBreak(line), AfterBreak(line)});
            return true;
        });
    });
    // The sort has its own Guard, so it runs even when reading failed.
    rt::Guard("LoadLanguage", kModule, [&] {
        if (hasTable_)
            SortCollection();
    });
}

void cSharedLang::SortCollection()
{
    rt::Guard("SortCollection", kModule, [&] {
        if (table_.size() < 2)
            return;
        // A stable sort on the English side: entries with the same English
        // text keep their file order.
        std::stable_sort(table_.begin(), table_.end(),
                         [](const Entry& a, const Entry& b) { return a.english < b.english; });
    });
}

void cSharedLang::RevertToEnglish()
{
    EnsureInitialised();
    rt::Guard("RevertToEnglish", kModule, [&] {
        // The check on "English" stops a second call from swapping the table back.
        if (loadedLanguage_ == "English")
            return;
        loadedLanguage_ = "English";
        if (!hasTable_)
            return;
        for (Entry& entry : table_)
            std::swap(entry.english, entry.translation);
        SortCollection();
    });
}

int cSharedLang::FindTranslationIndex(const std::string& aWord) const
{
    if (table_.empty())
        return -1;
    // The two end entries match ignoring case and blanks; between them the search compares bytes,
    // as the sort ordered them. Example: English sides "Cancel", "Open", "Save" and the text
    // "Open": neither end matches, lo 0 and hi 2 give mid 1, a match.
    if (StringsEqual(table_.front().english, aWord))
        return 0;
    if (StringsEqual(table_.back().english, aWord))
        return static_cast<int>(table_.size()) - 1;
    int lo = 0, hi = static_cast<int>(table_.size()) - 1;
    while (lo <= hi) {
        const int mid = (lo + hi) / 2;
        const std::string& key = table_[mid].english;
        if (key == aWord)
            return mid;
        if (key > aWord)
            hi = mid - 1;
        else
            lo = mid + 1;
    }
    return -1;
}

std::string cSharedLang::GetTranslation(const std::string& aWord)
{
    std::string result = aWord;
    if (ReducedService())
        return result;
    EnsureInitialised();
    rt::Guard("GetTranslation", kModule, [&] {
        const int at = FindTranslationIndex(aWord);
        if (at >= 0)
            result = table_[at].translation;
    });
    return result;
}

bool cSharedLang::FontInstalled(const std::string& name, std::string* spelling)
{
    auto same = [](const std::string& a, const std::string& b) {
        return cp1252::EqualsNoCase(rt::TrimBlanks(a), rt::TrimBlanks(b));
    };
    // Only faces found are cached; a missing face makes every call query QFontDatabase again.
    for (const std::string& cached : fontCache_)
        if (same(cached, name)) {
            if (spelling)
                *spelling = cached;
            return true;
        }
    for (const QString& family : QFontDatabase::families()) {
        const std::string entry = cp1252::FromQString(family);
        if (same(entry, name)) {
            fontCache_.push_back(entry);
            if (spelling)
                *spelling = entry;
            return true;
        }
    }
    return false;
}

std::string cSharedLang::FormsTextFilename()
{
    EnsureInitialised();
    std::string folder = languagePath_;
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    return folder + "FormsText.txt";
}

void cSharedLang::UpdateTemplates(const std::string& LanguagePath)
{
    if (!DeveloperMode())
        return;
    cSHAREDSubs::Instance().BusyMouse();
    OverrideLanguagePath(LanguagePath);
    LoadAllLanguages();
    std::string whole;
    const std::string templateFile = LanguageFolder() + "/Template.txt";
    if (rt::FileExists(templateFile))
        rt::Guard("UpdateTemplates", kModule, [&] { whole = rt::ReadWholeFile(templateFile); });
    std::vector<std::string> lines;
    size_t start = 0;
    // Splits on "\n" and drops a trailing "\r", so both line endings work; a text ending in a
    // newline gives a last empty line, skipped below.
    while (start <= whole.size()) {
        const size_t end = whole.find('\n', start);
        std::string line = whole.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    for (std::int16_t i = 1; i <= static_cast<std::int16_t>(languageFiles_.size()); ++i) {
        // Loading each language lets FindTranslationIndex show which English texts its file
        // already holds.
        LoadLanguage(i);
        const std::string file = LanguageFolder() + "/" + languageFiles_[static_cast<size_t>(i) - 1];
        // A text the template holds twice is added once.
        std::vector<std::string> added;
        for (const std::string& raw : lines) {
            const std::string line = rt::TrimBlanks(raw);
            // The "||" test comes first, so line is not empty when line[0] is read.
            if (line.find("||") == std::string::npos || line[0] == '#')
                continue;
            const std::string english = BeforeBreak(line);
            if (FindTranslationIndex(english) >= 0 ||
                std::find(added.begin(), added.end(), english) != added.end())
                continue;
            // The leading CRLF starts the entry on its own line even when the file lacks a final
            // line break; the English text fills both sides. Appended entries are not in the
            // loaded table, hence the added list.
            rt::Guard("UpdateTemplates", kModule, [&] { rt::AppendWholeFile(file, "\r\n" + english + "||" + english + "\r\n"); });
            added.push_back(english);
        }
    }
    cSHAREDSubs::Instance().NormalMouse();
}
