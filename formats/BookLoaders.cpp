#include "formats/BookLoaders.h"

#include "core/cSharedLang.h"
#include "core/mSHAREDStatus.h"
#include "files/cSharedFileSubs.h"
#include "formats/BookExtensions.h"
#include "formats/cSharedHTML.h"
#include "formats/clsBIN.h"
#include "formats/clsHTML.h"
#include "formats/clsPDB.h"
#include "formats/clsRTF.h"
#include "formats/clsStripCR.h"
#include "formats/clsTXT.h"
#include "platform/Clock.h"
#include "platform/Cp1252.h"
#include "platform/FileSystem.h"

namespace bookloaders {

namespace {

// An RTF document begins with "{\rtf", as the RTF reader (platform/RtfReader.h) requires.
constexpr BookLoader kLoaders[] = {
    {BookFormat::BRN, "BRN File", LoadBRN, {}, nullptr},
    {BookFormat::BFL, "BFL File", LoadBFL, {}, nullptr},
    {BookFormat::HTML, "HTM/HTML File", LoadHTML, {}, nullptr},
    {BookFormat::RTF, "RTF File", LoadRTF, "{\\rtf", "an RTF document"},
    {BookFormat::PalmDOC, "PDB/PRC File", LoadPalmDOC, {}, nullptr},
    {BookFormat::Text, "Text File", LoadText, {}, nullptr},
};

// What may stand before a signature: the blanks the RTF reader passes over.
constexpr std::string_view kLeadingBlanks = " \t\r\n";

const BookLoader& TextRow() { return kLoaders[std::size(kLoaders) - 1]; }

// The entities and the tags the loaders leave, as the status window shows them.
void HtmlEntitySteps(std::string& text)
{
    cSharedHTML& html = cSharedHTML::Instance();
    ShowOnStatus(cSharedLang::Instance().GetTranslation("Converting HTML tags"));
    rt::Pump().ProcessEvents();
    html.HtmlToChar(text);
    ShowOnStatus(cSharedLang::Instance().GetTranslation("Converting HTML constants"));
    rt::Pump().ProcessEvents();
    html.HTMLConstToChar(text);
}

LoadedBook Compiled(const std::string& path, BookFormat format)
{
    clsBIN bin;
    bin.Progress = [](short, short, const std::string& msg) { ShowOnStatus(msg); };
    if (format == BookFormat::BFL) bin.ConvertAndLoadBFL(path);
    else bin.ConvertAndLoadBRN(path);
    LoadedBook book{std::move(bin.ConvertedString), format};
    if (book.Text.find('<') != std::string::npos) HtmlEntitySteps(book.Text);
    return book;
}

} // namespace

std::span<const BookLoader> Loaders() { return kLoaders; }

const BookLoader& LoaderForExtension(const std::string& path)
{
    // An archive's extension or an unknown one (None) reads as text.
    return LoaderFor(FormatOfExtension(cSharedFileSubs::Instance().ExtOnly(path)));
}

const BookLoader& LoaderFor(BookFormat format)
{
    for (const BookLoader& row : kLoaders) {
        if (row.Format == format) return row;
    }
    return TextRow();
}

BookFormat FormatForExtension(const std::string& path) { return LoaderForExtension(path).Format; }

bool ContentFits(const BookLoader& row, const std::string& path)
{
    if (row.Signature.empty()) return true;
    try {
        constexpr size_t kHead = 64 * 1024;
        std::string head = rt::ReadFileHead(path, kHead);
        // A head of nothing but blanks: the signature may lie further on.
        if (head.size() == kHead && head.find_first_not_of(kLeadingBlanks) == std::string::npos)
            head = rt::ReadWholeFile(path);
        const size_t start = head.find_first_not_of(kLeadingBlanks);
        return start != std::string::npos && std::string_view(head).substr(start).starts_with(row.Signature);
    } catch (...) {
        return false;
    }
}

LoadedBook LoadBook(const std::string& path) { return LoaderForExtension(path).Load(path, {}); }

LoadedBook LoadBRN(const std::string& path, const FirstPart&) { return Compiled(path, BookFormat::BRN); }

LoadedBook LoadBFL(const std::string& path, const FirstPart&) { return Compiled(path, BookFormat::BFL); }

LoadedBook LoadHTML(const std::string& path, const FirstPart& firstPart)
{
    clsHTML html;
    if (firstPart)
        html.TextRead = [&](const std::string& whole) {
            // The head never reaches the book text: what is told as read is the rest.
            const size_t head = cp1252::FindNoCase(whole, "</head>");
            const std::string_view body = std::string_view(whole).substr(head != 0 ? head - 1 + 7 : 0);
            if (const std::optional<std::string> beginning = HtmlBeginning(body))
                firstPart(*beginning, body);
        };
    LoadedBook book{html.LoadAndConvert(path), BookFormat::HTML};
    HtmlEntitySteps(book.Text);
    return book;
}

LoadedBook LoadRTF(const std::string& path, const FirstPart&)
{
    clsRTF rtf;
    rtf.ConvertAndLoad(path);
    return {std::move(rtf.ConvertedString), BookFormat::RTF};
}

LoadedBook LoadPalmDOC(const std::string& path, const FirstPart&)
{
    clsPDB pdb;
    pdb.ConvertAndLoad(path);
    return {std::move(pdb.ConvertedString), BookFormat::PalmDOC};
}

LoadedBook LoadText(const std::string& path, const FirstPart& firstPart)
{
    std::string text = clsTXT::ReadText(path);
    // The HTML loader reads the file again itself.
    if (LooksLikeHtml(text)) return LoadHTML(path, firstPart);
    if (NeedsFormattingPass(text)) cSharedHTML::Instance().ConvertToQUIRELLEFormatting(text);
    if (firstPart) {
        if (const std::optional<std::string> beginning = clsStripCR().FirstPiece(text))
            firstPart(*beginning, text);
    }
    return {clsTXT::ReformatText(std::move(text)), BookFormat::Text};
}

std::optional<std::string> HtmlBeginning(std::string_view body)
{
    // The steps of clsHTML::Convert and the entity steps after it, quietly,
    // on the source's first part: each goes from the text's start to its end,
    // so what they make of the part differs from the whole's only near the
    // part's end. Pictures are left out: numbering them changes the picture
    // list.
    constexpr size_t kPart = 512 * 1024;
    constexpr size_t kEnough = 192 * 1024;
    if (body.size() <= kPart)
        return std::nullopt;
    const size_t end = body.rfind('<', kPart);
    if (end == std::string_view::npos || end == 0)
        return std::nullopt;
    std::string part(body.substr(0, end));
    cSharedHTML& html = cSharedHTML::Instance();
    if (!cSharedHTML::EndsLinesWithTags(part) || cp1252::FindNoCase(part, "<img") != 0)
        return std::nullopt;
    html.CollapseSourceLines(part);
    html.ConvertToQUIRELLEFormatting(part);
    html.StripHtml(part);
    // The reformatter's first piece lies well inside what the part made, away
    // from its end.
    if (part.size() < kEnough)
        return std::nullopt;
    std::optional<std::string> beginning = clsStripCR().FirstPiece(part);
    if (!beginning)
        return std::nullopt;
    html.RemoveExtraSpaces(*beginning);
    html.HtmlToChar(*beginning);
    html.HTMLConstToChar(*beginning);
    return beginning;
}

bool LooksLikeHtml(const std::string& text)
{
    return cp1252::FindNoCase(text, "<htm") != 0 || cp1252::FindNoCase(text, "<b>") != 0 ||
           cp1252::FindNoCase(text, "<a href") != 0 || text.find("&#") != std::string::npos;
}

bool NeedsFormattingPass(const std::string& text)
{
    auto has = [&](unsigned char c) { return text.find(static_cast<char>(c)) != std::string::npos; };
    return (has(128) && has(129)) || (has(130) && has(131)) || cp1252::FindNoCase(text, "[pb]") != 0;
}

} // namespace bookloaders
