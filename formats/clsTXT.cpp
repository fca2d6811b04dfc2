/*
 * Loads a plain-text book in two steps: the file is read into ConvertedString as book text, then
 * replaced by its reformatted form. Each step is announced through the status lambda before it
 * runs. Each of the four actions runs in its own rt::Guard call under the same procedure and
 * module names.
 */
#include "formats/clsTXT.h"

#include "core/cSharedLang.h"
#include "files/cSharedFileSubs.h"
#include "formats/BookEncoding.h"
#include "formats/BookLoaders.h"
#include "formats/clsStripCR.h"
#include "platform/Guard.h"
#include "platform/Interaction.h"

void clsTXT::ConvertAndLoad(const std::string& Filename)
{
    // Raises StatusChanged with the English text, then gives picProgress its translation; either
    // callback may be unset and is then skipped.
    auto status = [&](const std::string& text) {
        if (StatusChanged)
            StatusChanged(text);
        if (picProgress)
            picProgress(cSharedLang::Instance().GetTranslation(text));
    };
    rt::Guard("ConvertAndLoad", "clsTxt", [&] { status("Reading TXT file"); });
    // Uses the default, empty read-ahead, so the whole file is read from disk.
    rt::Guard("ConvertAndLoad", "clsTxt", [&] { ConvertedString = ReadText(Filename); });
    rt::Guard("ConvertAndLoad", "clsTxt", [&] { status("Reformatting Text"); });
    rt::Guard("ConvertAndLoad", "clsTxt", [&] {
        // A copy: a reformat that fails leaves the text as it was read.
        ConvertedString = ReformatText(ConvertedString);
    });
}

std::string clsTXT::ReadText(const std::string& Filename, rt::FileReadAhead readAhead)
{
    std::string text;
    cSharedFileSubs::Instance().LoadTextFile(Filename, text, std::move(readAhead));
    return bookencoding::ToBookText(std::move(text));
}

std::string clsTXT::ReformatText(std::string text, const bookloaders::LoadReport& report)
{
    clsStripCR reformatter(report);
    std::string made = reformatter.Reformat(std::move(text), false);
    // A reformatter that was stopped becomes bookloaders::LoadStopped, so a partial text is never
    // returned as if it were whole.
    if (reformatter.Stopped())
        throw bookloaders::LoadStopped();
    return made;
}
