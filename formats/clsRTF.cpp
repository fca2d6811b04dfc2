#include "formats/clsRTF.h"

#include <memory>

#include "core/cSharedLang.h"
#include "core/mSHAREDStatus.h"
#include "files/cSharedFileSubs.h"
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

std::string frmRTF::LoadRTF(const std::string& Filename)
{
    std::string text;
    rt::Guard("LoadRTF", "LoadRTF", [&] {
        std::string bytes;
        if (!cSharedFileSubs::Instance().LoadTextFile(Filename, bytes))
            rt::Raise(rt::errFileNotFound);
        rtf::Result result = rtf::Read(bytes);
        if (!result.ok)
            rt::Raise(kInvalidFileFormat, result.error);
        text = cp1252::FromQString(result.text);
    });
    return text;
}

void clsRTF::ConvertAndLoad(const std::string& Filename)
{
    try {
        auto window = std::make_unique<frmRTF>();
        ShowOnStatus(Tr("Reading RTF file"));
        ConvertedString = window->LoadRTF(Filename);
        window.reset();
        ShowOnStatus(Tr("Reformatting"));
        clsStripCR reformatter;
        ConvertedString = reformatter.Reformat(ConvertedString, false);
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
