/*
 * Loads a list of words from a text file into a keyed collection, and grows that list at run time.
 * LoadDict sends each file and runtime call through Step, so one failing call is recorded and the
 * load goes on. WordExists and AddNewWord create the collection on first use. AddNewWord does
 * nothing until a load has set the file name.
 */
#include "spare/cDict.h"

#include "core/cSharedCol.h"
#include "core/cSharedLogging.h"
#include "files/cSharedFileSubs.h"
#include "platform/FileTable.h"
#include "platform/Guard.h"
#include "platform/Trail.h"

namespace {

constexpr const char* kModule = "cSharedDict";

// A failure while loading: "<description>(<number>)", no blank before the parenthesis.
template <class F>
void Step(F&& body)
{
    // A failure is swallowed here, and the caller's variable keeps the value it held before body
    // ran. That is why callers preset it: exists false, empty true, number -1.
    try {
        body();
    } catch (...) {
        const rt::RtError e = rt::ToRtError(std::current_exception());
        rt::RecordInTrail(e.description() + "(" + std::to_string(e.number()) + ")", "LoadDict", kModule);
    }
}

} // namespace

void cDict::LoadDict(const std::string& Filename, bool ClearFirst)
{
    cSharedFileSubs& files = cSharedFileSubs::Instance();
    cSharedLogging& log = cSharedLogging::Instance();
    filename_ = Filename;
    if (ClearFirst) Step([&] { cSharedCol::Instance().EmptyCollection(words_); });
    if (!words_) words_ = rt::NewCollection<std::string>();

    const auto noWords = [&] {
        // Available is only lowered when nothing is held, so a missing file after an earlier good
        // load leaves the list usable.
        if (words_->Count() == 0) Available = false;
    };
    bool exists = false;
    Step([&] { exists = files.FileExists(Filename); });
    if (!exists) {
        log.AddAction("Could not find " + Filename);
        noWords();
        return;
    }
    bool empty = true;
    Step([&] { empty = files.FileSize(Filename) == 0; });
    if (empty) {
        log.AddAction(Filename + " is empty");
        noWords();
        return;
    }

    // Starting at -1 means an OpenFile that fails skips the reading. Only a positive file number
    // is read and closed.
    int number = -1;
    Step([&] { number = files.OpenFile(Filename); });
    if (number > 0) {
        bool more = true;
        while (more) {
            more = false; // a file that cannot even say where it ends is read no further
            Step([&] {
                if (rt::Eof(number)) return;
                more = true;
                std::string word = rt::LineInput(number);
                if (!word.empty() && !words_->HasKey(word)) words_->Add(word, word);
            });
        }
        Step([&] { rt::Close(number); });
    }

    // This counts every word the collection holds, not just this file's words. For example, 10
    // words held before plus a file of 5 new words gives 15.
    wordCount_ = static_cast<std::int32_t>(words_->Count());
    if (wordCount_ >= 1) {
        log.AddAction("Loaded dictionary '" + Filename + "' and total words now equal " +
                      std::to_string(wordCount_) + ".");
        Available = true;
    }
}

bool cDict::WordExists(const std::string& word)
{
    if (!words_) words_ = rt::NewCollection<std::string>();
    return cSharedCol::Instance().KeyUsedS(words_, word);
}

void cDict::AddNewWord(const std::string& word)
{
    // An empty file name means no load has run yet, so the word is not even added in memory.
    if (filename_.empty()) return;
    if (WordExists(word)) return;
    words_->Add(word, word);
    cSharedFileSubs::Instance().AppendToTextFile(filename_, word);
}
