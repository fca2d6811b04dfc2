#include "files/SystemColours.h"

#include <QApplication>
#include <QColor>
#include <QPalette>

namespace {

std::int32_t ToRgb(const QColor& c)
{
    return static_cast<std::int32_t>(c.red() | (c.green() << 8) | (c.blue() << 16));
}

QPalette Palette()
{
    return QGuiApplication::instance() ? QGuiApplication::palette() : QPalette();
}

} // namespace

namespace SystemColours {

bool Known(int index) { return index >= 0 && index <= 30; }

std::int32_t Rgb(int index)
{
    const QPalette p = Palette();
    using R = QPalette::ColorRole;
    R role;
    QPalette::ColorGroup group = QPalette::Active;
    switch (index) {
    case 0: role = R::Mid; break;             // scroll bar
    case 1: role = R::Dark; break;            // desktop
    case 2: role = R::Highlight; break;       // active caption
    case 3: role = R::Mid; group = QPalette::Inactive; break; // inactive caption
    case 4: role = R::Button; break;          // menu
    case 5: role = R::Base; break;            // window background
    case 6: role = R::Shadow; break;          // window frame
    case 7: role = R::ButtonText; break;      // menu text
    case 8: role = R::Text; break;            // window text
    case 9: role = R::HighlightedText; break; // caption text
    case 10: role = R::Button; break;         // active border
    case 11: role = R::Button; group = QPalette::Inactive; break; // inactive border
    case 12: role = R::Mid; break;            // application work space
    case 13: role = R::Highlight; break;      // selected item
    case 14: role = R::HighlightedText; break; // selected item text
    case 15: role = R::Button; break;         // button face
    case 16: role = R::Dark; break;           // button shadow
    case 17: role = R::PlaceholderText; break; // grey text
    case 18: role = R::ButtonText; break;     // button text
    case 19: role = R::Text; group = QPalette::Inactive; break; // inactive caption text
    case 20: role = R::Light; break;          // button highlight
    case 21: role = R::Shadow; break;         // 3-D dark shadow
    case 22: role = R::Midlight; break;       // 3-D light
    case 23: role = R::ToolTipText; break;    // tool tip text
    case 24: role = R::ToolTipBase; break;    // tool tip background
    case 26: role = R::Link; break;           // hot-tracked item
    case 27: role = R::Highlight; break;      // gradient of the active caption
    case 28: role = R::Mid; group = QPalette::Inactive; break; // gradient of an inactive caption
    case 29: role = R::Highlight; break;      // menu highlight
    case 30: role = R::Window; break;         // menu bar
    default: return 0;
    }
    return ToRgb(p.color(group, role));
}

std::int32_t Translate(std::int32_t colour)
{
    const auto u = static_cast<std::uint32_t>(colour);
    if ((u & 0xFF000000u) == 0)
        return colour;
    if ((u & 0xFF000000u) == 0x80000000u && Known(static_cast<int>(u & 0xFFFFu)))
        return Rgb(static_cast<int>(u & 0xFFFFu));
    return -1;
}

} // namespace SystemColours
