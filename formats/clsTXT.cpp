#include "formats/clsTXT.h"

#include "core/cSharedLang.h"
#include "files/cSharedFileSubs.h"
#include "formats/BookEncoding.h"
#include "formats/clsStripCR.h"
#include "platform/Guard.h"
#include "platform/Interaction.h"

void clsTXT::ConvertAndLoad(const std::string& Filename)
{
    auto status = [&](const std::string& text) {
        if (StatusChanged)
            StatusChanged(text);
        if (picProgress)
            picProgress(cSharedLang::Instance().GetTranslation(text));
    };
    rt::Guard("ConvertAndLoad", "clsTxt", [&] { status("Reading TXT file"); });
    rt::Guard("ConvertAndLoad", "clsTxt", [&] {
        cSharedFileSubs::Instance().LoadTextFile(Filename, ConvertedString);
        ConvertedString = bookencoding::ToBookText(std::move(ConvertedString));
    });
    rt::Guard("ConvertAndLoad", "clsTxt", [&] { status("Reformatting Text"); });
    rt::Guard("ConvertAndLoad", "clsTxt", [&] {
        clsStripCR reformatter;
        ConvertedString = reformatter.Reformat(ConvertedString, false);
    });
}
