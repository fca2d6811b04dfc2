#include "engine/clsFontMetrics.h"

#include <algorithm>

#include "engine/modSubs.h"
#include "formats/BookText.h"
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

void clsFontMetrics::MakeArrays(Surface& Page, const std::string& NewFontName, double NewFontSize, uint8_t tables)
{
    const float size = static_cast<float>(NewFontSize);
    if (size != fontSize_ || NewFontName != fontName_) {
        fontName_ = NewFontName;
        fontSize_ = size;
        measured_ = 0;
    }
    tables |= kPlain;
    if ((measured_ & tables) == tables)
        return;
    auto flags = [&](bool bold, bool italic) {
        rt::Guard(modSubs::ProcName("MakeArrays", "sub makearrays"), kModule, [&] {
            Page.SetFontBold(bold);
            Page.SetFontItalic(italic);
            Page.SetFontUnderline(false);
        });
    };
    if (!(measured_ & kPlain)) {
        flags(false, false);
        Measure(Page, normal_);
        widest_ = 0;
        for (int code = 1; code <= 255; ++code)
            widest_ = std::max(widest_, normal_[code]);
        // Tables measured before are those of another font: they are measured again.
        measured_ = kPlain;
    }
    struct Style {
        Tables bit;
        bool bold, italic;
        std::array<float, 256>* table;
    };
    for (const Style& style : {Style{kBold, true, false, &bold_}, Style{kItalic, false, true, &italic_},
                               Style{kBoldItalic, true, true, &boldItalic_}}) {
        if ((tables & style.bit) && !(measured_ & style.bit)) {
            flags(style.bold, style.italic);
            Measure(Page, *style.table);
            measured_ |= style.bit;
        }
    }
    flags(true, true);
    for (auto* table : {&normal_, &bold_, &italic_, &boldItalic_}) {
        (*table)[0] = widest_;
        (*table)['\n'] = 0;
    }
}

uint8_t clsFontMetrics::TablesFor(std::string_view text)
{
    const bool bold = text.find(booktext::kBoldOn) != std::string_view::npos;
    const bool italic = text.find(booktext::kItalicOn) != std::string_view::npos;
    return kPlain | (bold ? kBold : 0) | (italic ? kItalic : 0) | (bold && italic ? kBoldItalic : 0);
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

