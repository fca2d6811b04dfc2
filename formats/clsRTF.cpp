#include "formats/clsRTF.h"

#include <memory>

#include "core/cSharedLang.h"
#include "core/mSHAREDStatus.h"
#include "files/cSharedFileSubs.h"
#include "formats/BookEncoding.h"
#include "formats/cSharedHTML.h"
#include "formats/clsStripCR.h"
#include "platform/Guard.h"
#include "platform/Interaction.h"
#include "platform/RtError.h"
#include "platform/Cp1252.h"
#include "platform/RtfReader.h"

namespace {

constexpr int kInvalidFileFormat = 321;

std::string Tr(const std::string& text) { return cSharedLang::Instance().GetTranslation(text); }

} // namespace

// Every line end of an RTF document's text ends a paragraph (or a line the
// writer broke on purpose), unlike the line ends of a plain text, which the
// reformatter joins unless the line ends a sentence. Written as an empty line
// each, they stay paragraph ends.
std::string clsRTF::EndParagraphsWithEmptyLines(const std::string& text)
{
    std::string out;
    out.reserve(text.size() + text.size() / 32);
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '\r' || c == '\n') {
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            while (!out.empty() && (out.back() == ' ' || out.back() == '\t'))
                out.pop_back();
            out += "\r\n\r\n";
        } else {
            out += c;
        }
    }
    return out;
}

std::string frmRTF::LoadRTF(const std::string& Filename)
{
    std::string text;
    rt::Guard("LoadRTF", "LoadRTF", [&] {
        std::string bytes;
        if (!cSharedFileSubs::Instance().LoadTextFile(Filename, bytes))
            rt::Raise(rt::errFileNotFound);
        if (SourceRead)
            SourceRead(bytes);
        rtf::Result result = rtf::Read(bytes);
        if (!result.ok)
            rt::Raise(kInvalidFileFormat, result.error);
        // The document is read: its bytes go before its text is made.
        std::string().swap(bytes);
        text = bookencoding::FromUnicode(result.text);
    });
    return text;
}

void clsRTF::ConvertAndLoad(const std::string& Filename)
{
    try {
        auto window = std::make_unique<frmRTF>();
        window->SourceRead = SourceRead;
        ShowOnStatus(Tr("Reading RTF file"));
        ConvertedString = window->LoadRTF(Filename);
        window.reset();
        ShowOnStatus(Tr("Reformatting"));
        clsStripCR reformatter;
        ConvertedString = reformatter.Reformat(EndParagraphsWithEmptyLines(ConvertedString), false);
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
