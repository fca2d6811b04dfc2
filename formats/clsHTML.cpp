/*
 * Loads an HTML book file and turns it into book text. LoadAndConvert notes the file's folder in
 * sourcePath_, reads and transcodes the file, reports its size, tells TextRead, then hands the
 * text to Convert, each step under its own guard. GaveUp is cleared only when every step that
 * matters gets through. Convert calls the shared HTML service in a fixed order, and ParseImages
 * runs while the "<IMG" tags it looks for are still in the text. A Convert called on its own looks
 * for pictures in the folder of the last load, or in "./" before any load.
 */
#include "formats/clsHTML.h"

#include <cmath>

#include "core/cSharedLang.h"
#include "files/cSharedFileSubs.h"
#include "formats/BookEncoding.h"
#include "formats/cSharedHTML.h"
#include "formats/clsNewImages.h"
#include "formats/clsStripCR.h"
#include "platform/Ending.h"
#include "platform/Guard.h"
#include "platform/Interaction.h"

namespace {

const char* const kModule = "clsHTML";

std::string Tr(const std::string& text) { return cSharedLang::Instance().GetTranslation(text); }

// Every call in this file passes true, so each status line is also painted at once.
void Status(const bookloaders::LoadReport& report, const std::string& text, bool letMessagesRun)
{
    report.ReportLine(Tr(text));
    if (letMessagesRun)
        report.Paint();
}

// An empty text counts as blank too; a tab or line end makes the text not blank.
bool IsBlank(const std::string& text) { return text.find_first_not_of(' ') == std::string::npos; }

} // namespace

std::string clsHTML::LoadAndConvert(const std::string& Filename, rt::FileReadAhead readAhead,
                                    const bookloaders::LoadReport& report)
{
    std::string text;
    // The steps are guarded one by one; a failure inside the conversion
    // abandons it and the load gives an empty text. An ending goes on.
    auto step = [&](auto&& body) {
        try {
            body();
            return true;
        } catch (const rt::Ending&) {
            throw;
        } catch (...) {
            rt::RtError e = rt::ToRtError(std::current_exception());
            // A missing file asks the user to re-install; any other failure is only logged. Either
            // way the step reports false.
            if (e.number() == rt::errFileNotFound)
                rt::Interaction().MsgBox(e.description() + " " + Tr("(You should re-install Quirelle)"), rt::vbOKOnly, "");
            else
                rt::RecordFailureDash(e, "LoadAndConvert", kModule);
            return false;
        }
    };
    // Set first so that each early return below leaves it true.
    GaveUp = true;
    if (!step([&] { sourcePath_ = cSharedFileSubs::Instance().PathOnly(Filename); }))
        return {};
    // A failed status line is not a reason to give up; its result is ignored.
    step([&] { Status(report, "Reading file", true); });
    if (!step([&] {
            // A read that reports false is raised as error 75, which this step logs, and the load
            // then returns an empty text.
            if (!cSharedFileSubs::Instance().LoadTextFile(Filename, text, std::move(readAhead)))
                rt::Raise(rt::errPathFileAccess);
            text = bookencoding::ToBookText(std::move(text));
        }))
        return {};
    step([&] {
        // Rounded to the nearest kilobyte: 3000 bytes is 2.93, reported as "3 kb loaded".
        double kb = std::nearbyint(static_cast<double>(text.size()) / 1024.0);
        report.ReportLine(std::to_string(static_cast<long long>(kb)) + " kb " + Tr("loaded"));
    });
    // A failing TextRead is logged but does not stop the conversion.
    if (TextRead)
        step([&] { TextRead(text); });
    std::string result;
    if (!step([&] { result = Convert(std::move(text), report); }))
        return {};
    GaveUp = false;
    return result;
}

std::string clsHTML::Convert(std::string StringToConvert, const bookloaders::LoadReport& report)
{
    cSharedHTML& html = cSharedHTML::Instance();
    Status(report, "Converting formatting tags", true);
    // A blank text comes back unchanged, without the later status lines.
    if (IsBlank(StringToConvert))
        return StringToConvert;
    html.TrimHeadAndCollapseSourceLines(StringToConvert);
    html.ConvertToQUIRELLEFormatting(StringToConvert);
    ParseImages(StringToConvert);
    Status(report, "Stripping HTML tags", true);
    html.StripHtml(StringToConvert);
    Status(report, "Reformatting Paragraphs", true);
    ReformatParagraphs(StringToConvert, report);
    Status(report, "Removing extra spaces", true);
    html.RemoveExtraSpaces(StringToConvert);
    return StringToConvert;
}

void clsHTML::ReformatParagraphs(std::string& text, const bookloaders::LoadReport& report)
{
    rt::Guard("ReformatParagraphs", kModule, [&] {
        // The reformatter hears only the report's status lines.
        clsStripCR reformatter(report.LinesOnly());
        text = reformatter.Reformat(std::move(text), false);
    });
}

void clsHTML::ParseImages(std::string& text)
{
    rt::Guard("ParseImages", kModule, [&] {
        clsNewImages& images = clsNewImages::Instance();
        images.ClearAll();
        // False: the text still holds HTML "<IMG ...>" tags, and pictures are looked for in the
        // book's folder.
        images.LoadAllImages(sourcePath_, text, false);
    });
}
