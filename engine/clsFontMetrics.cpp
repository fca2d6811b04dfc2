#include "engine/clsFontMetrics.h"

#include <algorithm>

#include "engine/modSubs.h"
#include "platform/Guard.h"
#include "platform/Surface.h"

namespace {
const char* kModule = "clsFontMetrics";
}

void clsFontMetrics::Measure(Surface& Page, std::array<float, 256>& table)
{
    for (int code = 1; code <= 255; ++code) {
        if (code == '\n')
            continue;
        rt::Guard(modSubs::ProcName("MakeArrays", "sub makearrays"), kModule, [&] {
            table[code] = static_cast<float>(Page.TextWidth(std::string(1, static_cast<char>(code))));
        });
    }
}

void clsFontMetrics::MakeArrays(Surface& Page, const std::string& NewFontName, double NewFontSize)
{
    const float size = static_cast<float>(NewFontSize);
    if (size == fontSize_ && NewFontName == fontName_)
        return;
    fontName_ = NewFontName;
    fontSize_ = size;
    widest_ = 0;
    auto flags = [&](bool bold, bool italic) {
        rt::Guard(modSubs::ProcName("MakeArrays", "sub makearrays"), kModule, [&] {
            Page.SetFontBold(bold);
            Page.SetFontItalic(italic);
            Page.SetFontUnderline(false);
        });
    };
    flags(false, false);
    Measure(Page, normal_);
    for (int code = 1; code <= 255; ++code)
        widest_ = std::max(widest_, normal_[code]);
    flags(true, false);
    Measure(Page, bold_);
    flags(false, true);
    Measure(Page, italic_);
    flags(true, true);
    Measure(Page, boldItalic_);
    for (auto* table : {&normal_, &bold_, &italic_, &boldItalic_}) {
        (*table)[0] = widest_;
        (*table)['\n'] = 0;
    }
}

float clsFontMetrics::CharWidth(bool Bold, bool Italic, std::string_view Letter)
{
    float result = widest_;
    rt::Guard(modSubs::ProcName("CharWidth", "function charwidth"), kModule, [&] {
        if (Letter.empty())
            rt::Raise(rt::errInvalidCall);
        result = Table(Bold, Italic)[static_cast<unsigned char>(Letter[0])];
    });
    return result;
}

