/*
 * Loads a Palm database book into ConvertedString and reports each stage as a status line.
 * ConvertAndLoad hands the file to a clsPDBConv whose progress, error and refusal callbacks feed
 * PDB_Progress, PDB_Error and Refusal. ErrorOccurred, set by PDB_Error during the conversion, then
 * decides whether the converted text is kept. Text holding a "<" goes through the HTML services,
 * and any non-empty result is finally reformatted by clsStripCR.
 */
#include "formats/clsPDB.h"

#include <memory>

#include "core/cSHAREDSubs.h"
#include "core/cSharedLang.h"
#include "formats/BookEncoding.h"
#include "formats/cSharedHTML.h"
#include "formats/clsPDBConv.h"
#include "formats/clsStripCR.h"
#include "platform/Guard.h"
#include "platform/Interaction.h"

namespace {

const char* const kModule = "clsPDB";

std::string Tr(const std::string& text) { return cSharedLang::Instance().GetTranslation(text); }

} // namespace

void clsPDB::ConvertAndLoad(const std::string& Filename, rt::FileReadAhead readAhead,
                            const bookloaders::LoadReport& report)
{
    auto step = [](auto&& body) { rt::Guard("ConvertAndLoad", kModule, body); };
    std::unique_ptr<clsPDBConv> PDB;
    step([&] { report.ReportLine(Tr("Reading PDB/PRC file")); });
    step([&] { ErrorOccurred = false; });
    // Set before the conversion step, so it stays true unless ConvertFile's answer replaces it.
    GaveUp = true;
    Refusal.clear();
    BookFolder.clear();
    step([&] {
        PDB = std::make_unique<clsPDBConv>();
        PDB->Progress = [this, &report](const std::string& m, int count, int current) {
            PDB_Progress(report, m, count, current);
        };
        PDB->Error = [this, &report](const std::string& m) { PDB_Error(report, m); };
        PDB->Refused = [this](const std::string& m) { Refusal = m; };
        PDB->TextBegun = TextBegun;
        PDB->Wanted = Wanted;
        GaveUp = !PDB->ConvertFile(Filename, false, std::move(readAhead));
        BookFolder = PDB->BookFolder;
    });
    step([&] {
        // The text is kept only when no error was reported and the converter exists; otherwise it
        // is empty and the method returns before reformatting.
        ConvertedString = ErrorOccurred || !PDB ? std::string() : bookencoding::ToBookText(std::move(PDB->ConvertedString));
        PDB.reset();
    });
    // A single "<" anywhere, even in "a < b", sends the whole text through the HTML path.
    if (ConvertedString.find('<') != std::string::npos) {
        cSharedHTML& html = cSharedHTML::Instance();
        // A book that holds HTML goes the HTML file's way: its head is no
        // text, and its source line ends are blanks.
        step([&] {
            html.TrimHeadAndCollapseSourceLines(ConvertedString);
        });
        step([&] { html.ConvertToQUIRELLEFormatting(ConvertedString); });
        step([&] {
            report.ReportLine(Tr("Converting HTML"));
            report.Paint();
        });
        step([&] {
            html.HtmlToChar(ConvertedString);
            html.HTMLConstToChar(ConvertedString);
        });
        step([&] {
            report.ReportLine(Tr("Stripping HTML tags"));
            report.Paint();
        });
        step([&] { html.StripHtml(ConvertedString); });
    }
    if (ConvertedString.empty())
        return;
    step([&] { report.ReportLine(Tr("Reformatting text")); });
    step([&] {
        clsStripCR reformatter(report.LinesOnly());
        ConvertedString = reformatter.Reformat(std::move(ConvertedString), false);
    });
}

void clsPDB::PDB_Progress(const bookloaders::LoadReport& report, const std::string& Message, int Count,
                          int Current)
{
    // The part counter is shown only when both numbers are positive: Count 3, Current 2 gives "…
    // part 2 of 3", while ConvertFile's (0, 1) calls give the message alone.
    if (Count >= 1 && Current >= 1)
        report.ReportLine(Tr(Message) + " part " + std::to_string(Current) + " of " + std::to_string(Count));
    else
        report.ReportLine(Tr(Message));
}

void clsPDB::PDB_Error(const bookloaders::LoadReport& report, const std::string& Message)
{
    cSHAREDSubs::Instance().NormalMouse();
    report.ReportLine(Tr(Message));
    // Read after the conversion to drop its text.
    ErrorOccurred = true;
}
