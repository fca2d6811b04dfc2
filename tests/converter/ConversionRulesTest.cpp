/*
 * Holds the converter's extension list and its KindOf sorting to the shared book extension table:
 * the list text is fixed, each HTML, RTF or PalmDOC row maps to its kind and appears in the list,
 * other rows map to none, and KindOf reads only the final extension of the last path part, in any
 * case.
 */
#include "converter/ConversionRules.h"

#include <gtest/gtest.h>

#include "formats/BookExtensions.h"
#include "platform/Cp1252.h"

using bookloaders::BookFormat;

// The filter is a stored text the window and its messages are built from.
TEST(ConversionRules, TheExtensionListKeepsItsText)
{
    EXPECT_EQ(recaster::ExtensionList(), ".htm.html.rtf.qrhtm.qrhtml.qrrtf.pdb.prc");
}

// The converter's list and kinds are the HTML, RTF and PalmDOC rows of the
// book extension table, and nothing else.
TEST(ConversionRules, ListAndKindsAgreeWithTheExtensionTable)
{
    // The added dot closes the last entry, so each search for .name. finds only a whole entry,
    // .prc included.
    const std::string list = recaster::ExtensionList() + ".";
    for (const bookloaders::BookExtension& e : bookloaders::BookExtensions()) {
        const std::string lower = cp1252::ToLower(e.Name);
        const recaster::Kind kind = e.Format == BookFormat::HTML      ? recaster::Kind::Html
                                    : e.Format == BookFormat::RTF     ? recaster::Kind::Rtf
                                    : e.Format == BookFormat::PalmDOC ? recaster::Kind::PalmDoc
                                                                      : recaster::Kind::None;
        EXPECT_EQ(recaster::KindOf("dir/book." + lower), kind) << lower;
        EXPECT_EQ(recaster::KindOf("dir/BOOK." + std::string(e.Name)), kind) << e.Name;
        EXPECT_EQ(list.find("." + lower + ".") != std::string::npos, kind != recaster::Kind::None) << lower;
    }
    struct Case {
        const char* name;
        recaster::Kind kind;
    };
    // A name that is only .qrhtml still counts as HTML; book.htm.bak does not.
    const Case cases[] = {
        {"notes.t", recaster::Kind::None},     {"main.c", recaster::Kind::None},
        {"x.h", recaster::Kind::None},         {"book", recaster::Kind::None},
        {"a.htm/readme", recaster::Kind::None}, {"a.b\\c.Pdb", recaster::Kind::PalmDoc},
        {"book.htm.bak", recaster::Kind::None}, {".qrhtml", recaster::Kind::Html},
    };
    for (const Case& c : cases)
        EXPECT_EQ(recaster::KindOf(c.name), c.kind) << c.name;
}
