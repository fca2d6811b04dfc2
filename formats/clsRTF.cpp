#include "formats/clsRTF.h"

#include <memory>
#include <vector>

#include "core/cSharedLang.h"
#include "files/cSharedFileSubs.h"
#include "formats/BookEncoding.h"
#include "formats/InPlacePieces.h"
#include "formats/cSharedHTML.h"
#include "formats/clsStripCR.h"
#include "platform/Ending.h"
#include "platform/Guard.h"
#include "platform/Interaction.h"
#include "platform/LineEnds.h"
#include "platform/ParallelFor.h"
#include "platform/RtError.h"
#include "platform/Cp1252.h"
#include "platform/RtfReader.h"

namespace {


std::string Tr(const std::string& text) { return cSharedLang::Instance().GetTranslation(text); }

// The line ends of text[from, to) as empty lines, written through out.
void EndLinesWithEmptyLines(const std::string& text, size_t from, size_t to, InPlaceWriter& out)
{
    size_t line = from; // where the line being read begins
    // The writing stays behind the reading, so the text ahead of the line is
    // as it was when the line ends are looked for there.
    rt::LineEnds lineEnds(std::string_view(text).substr(0, to), from);
    for (size_t i = lineEnds.From(line); i != std::string::npos; i = lineEnds.From(line)) {
        size_t end = i;
        while (end > line && (text[end - 1] == ' ' || text[end - 1] == '\t'))
            --end;
        out.Keep(line, end);
        if (text[i] == '\r' && i + 1 < to && text[i + 1] == '\n')
            ++i;
        out.Append("\r\n\r\n");
        line = i + 1;
        out.Read(line);
    }
    out.Keep(line, to);
}

} // namespace

// Every line end of an RTF document's text ends a paragraph (or a line the
// writer broke on purpose), unlike the line ends of a plain text, which the
// reformatter joins unless the line ends a sentence. Written as an empty line
// each, they stay paragraph ends.
void clsRTF::EndParagraphsWithEmptyLines(std::string& text, size_t segments)
{
    const unsigned workers = rt::WorkersFor(text.size());
    if (segments == 0)
        segments = rt::SegmentsFor(text.size());
    // A long text in segments in parallel, each beginning behind a line
    // feed: no line end reaches over a segment's bounds.
    const std::vector<size_t> starts = SegmentStarts(text.size(), segments, [&](size_t at, size_t before) {
        const size_t feed = at < before ? std::string_view(text).substr(at, before - at).find('\n') : std::string::npos;
        return feed == std::string::npos ? feed : at + feed + 1;
    });
    if (starts.size() > 1) {
        InPlaceSegments(text, starts, workers, [&](size_t from, size_t to, InPlaceWriter& out) {
            EndLinesWithEmptyLines(text, from, to, out);
        });
        return;
    }
    // Written over the text as it is read: a long book is not held twice.
    InPlaceWriter out(text);
    EndLinesWithEmptyLines(text, 0, text.size(), out);
    out.Finish();
}

std::string frmRTF::LoadRTF(const std::string& Filename, rt::FileReadAhead readAhead)
{
    std::string text;
    GaveUp = !rt::Guard("LoadRTF", "LoadRTF", [&] {
        std::string bytes;
        if (!cSharedFileSubs::Instance().LoadTextFile(Filename, bytes, std::move(readAhead)))
            rt::Raise(rt::errFileNotFound);
        if (SourceRead)
            SourceRead(bytes);
        // The text is made as the document is read, over the bytes already
        // read: a long document is not held twice.
        InPlacePieces writer(bytes);
        std::string made;
        const rtf::Result result = rtf::Read(bytes, [&](const QString& piece, size_t consumed) {
            made = bookencoding::FromUnicode(piece);
            writer.Put(made, consumed);
        });
        if (!result.ok)
            rt::Raise(rt::errInvalidFileFormat, result.error);
        writer.Finish();
        text = std::move(bytes);
    });
    return text;
}

void clsRTF::ConvertAndLoad(const std::string& Filename, rt::FileReadAhead readAhead,
                            const bookloaders::LoadReport& report)
{
    try {
        auto window = std::make_unique<frmRTF>();
        window->SourceRead = SourceRead;
        report.ReportLine(Tr("Reading RTF file"));
        ConvertedString = window->LoadRTF(Filename, std::move(readAhead));
        GaveUp = window->GaveUp;
        window.reset();
        report.ReportLine(Tr("Reformatting"));
        clsStripCR reformatter(report.LinesOnly());
        EndParagraphsWithEmptyLines(ConvertedString);
        ConvertedString = reformatter.Reformat(std::move(ConvertedString), false);
    } catch (const rt::Ending&) {
        throw;
    } catch (...) {
        rt::RtError e = rt::ToRtError(std::current_exception());
        if (e.number() == rt::errControlOutdated) {
            rt::Interaction().MsgBox(Tr("RICHTX32.OCX (Rich Text Control) missing or outdated.  Please download "
                                        "and install the latest full version of Quirelle from ") +
                                         kMakerWebAddress + Tr(" to correct this problem."),
                                     rt::vbOKOnly, "");
        }
        throw e;
    }
}
