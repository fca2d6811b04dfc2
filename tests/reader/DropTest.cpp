/*
 * Tests how the reader turns dropped data into a request: ReadDrop gives a book, a refusal or
 * nothing, and DragOverEffect picks the cursor effect. DroppedFiles builds mime data holding a
 * local file list from the given paths. Only the first dropped file is looked at, and its
 * extension decides.
 */
#include <QMimeData>
#include <QUrl>

#include <gtest/gtest.h>

#include "reader/frmMain_entrypoints.h"
#include "support/QtLists.h"

namespace {

TEST(Drop, OnlyTheFirstFileCountsAndItsExtensionDecides)
{
    using K = reader::DropRequest::Kind;
    struct Case {
        std::vector<std::string> files;
        K kind;
    };
    // The second case is refused because its first file is a picture, even though a text file
    // follows it.
    const Case cases[] = {
        {{"/books/First.txt", "/books/Second.htm", "/books/cover.jpg"}, K::Book},
        {{"/books/cover.jpg", "/books/First.txt"}, K::Refused},
        {{"/books/Book.QrZip"}, K::Book},
        {{"/books/notes.T"}, K::Book},        // "T" occurs in the pattern: read as text
        {{"/books/README"}, K::Book},         // no extension: read as text
        {{"/books/v1.2/README"}, K::Book},    // a dot in a folder is no extension
        {{"/books/notes.log"}, K::Refused},
        {{"/books/picture.png"}, K::Refused},
    };
    for (const Case& c : cases) {
        const reader::DropRequest request = reader::ReadDrop(DroppedFiles(c.files).get());
        EXPECT_EQ(request.kind, c.kind) << c.files[0];
        // The path is filled only for a book; a refusal carries the empty text.
        EXPECT_EQ(request.path, c.kind == K::Book ? c.files[0] : "") << c.files[0];
    }
}

TEST(Drop, DataWithoutAFileListAsksNothing)
{
    QMimeData text;
    text.setText("/books/First.txt");
    QMimeData web;
    web.setUrls({QUrl("https://example.org/book.txt")});
    // Plain text and a web URL both lack a local file list, so neither gives a request or a drop
    // effect.
    for (const QMimeData* data : {static_cast<const QMimeData*>(&text), static_cast<const QMimeData*>(&web)}) {
        EXPECT_EQ(reader::ReadDrop(data).kind, reader::DropRequest::Nothing);
        EXPECT_EQ(reader::DragOverEffect(data, Qt::CopyAction | Qt::MoveAction), Qt::IgnoreAction);
    }
    // A null pointer is treated as data with nothing to read.
    EXPECT_EQ(reader::ReadDrop(nullptr).kind, reader::DropRequest::Nothing);
}

TEST(Drop, DragOverAllowsCopyOnly)
{
    const auto files = DroppedFiles({"/books/First.txt"});
    EXPECT_EQ(reader::DragOverEffect(files.get(), Qt::CopyAction | Qt::MoveAction), Qt::CopyAction);
    // Copy is the only effect allowed, so an offer of move alone is ignored.
    EXPECT_EQ(reader::DragOverEffect(files.get(), Qt::MoveAction), Qt::IgnoreAction);
}

} // namespace
