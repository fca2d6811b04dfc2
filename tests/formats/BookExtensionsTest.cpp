#include "formats/BookExtensions.h"

#include <gtest/gtest.h>

#include "formats/BookLoaders.h"
#include "platform/Cp1252.h"

using bookloaders::BookFormat;

// The pattern is a stored, shown text: it stays exactly this.
TEST(BookExtensions, ThePatternKeepsItsText)
{
    EXPECT_EQ(bookloaders::BookPattern(), "*.TXT;*.BRN;*.BFL;*.HTM;*.HTML;*.RTF;*.TEXT;*.QRTXT;*.QRHTM;*.QRRTF;"
                                          "*.PDB;*.PRC;*.ZIP;*.QRZIP;*.QRRAR;*.RAR");
}

// Every view of the table agrees with it, extension by extension, in either case.
TEST(BookExtensions, EveryViewAgreesWithTheTable)
{
    const std::string& pattern = bookloaders::BookPattern();
    for (const bookloaders::BookExtension& e : bookloaders::BookExtensions()) {
        const std::string upper(e.Name);
        const std::string lower = cp1252::ToLower(upper);
        EXPECT_EQ(upper, cp1252::ToUpper(upper)) << upper;
        // The loader table: an archive's extension reads as text.
        const BookFormat row = e.Format == BookFormat::None ? BookFormat::Text : e.Format;
        EXPECT_EQ(bookloaders::FormatForExtension("/b/book." + upper), row) << upper;
        EXPECT_EQ(bookloaders::FormatForExtension("/b/book." + lower), row) << lower;
        EXPECT_EQ(bookloaders::FormatOfExtension(lower), e.Format) << lower;
        // The pattern: listed as "*.NAME" between separators, or not at all.
        const std::string entry = ";*." + upper + ";";
        EXPECT_EQ((";" + pattern + ";").find(entry) != std::string::npos, e.InPattern) << upper;
        EXPECT_EQ(pattern.find(upper) != std::string::npos, e.InPattern) << upper;
    }
    EXPECT_EQ(bookloaders::FormatOfExtension(""), BookFormat::None);
    EXPECT_EQ(bookloaders::FormatOfExtension("DOC"), BookFormat::None);
    // Each loader row but Text is chosen by at least one extension.
    for (const bookloaders::BookLoader& row : bookloaders::Loaders()) {
        if (row.Format == BookFormat::Text)
            continue;
        bool chosen = false;
        for (const bookloaders::BookExtension& e : bookloaders::BookExtensions())
            chosen = chosen || e.Format == row.Format;
        EXPECT_TRUE(chosen) << row.LogLine;
    }
}

TEST(BookExtensions, DottedListsTakeTheNamedRowsInTableOrder)
{
    const BookFormat compiled[] = {BookFormat::BRN, BookFormat::BFL};
    EXPECT_EQ(bookloaders::DottedExtensionList(compiled), ".brn.bfl");
    const BookFormat palmFirst[] = {BookFormat::PalmDOC, BookFormat::RTF};
    EXPECT_EQ(bookloaders::DottedExtensionList(palmFirst), ".rtf.qrrtf.pdb.prc");
    const BookFormat text[] = {BookFormat::Text};
    EXPECT_EQ(bookloaders::DottedExtensionList(text), ".txt.text.qrtxt");
    EXPECT_EQ(bookloaders::DottedExtensionList({}), "");
}
