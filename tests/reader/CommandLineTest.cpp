/*
 * Checks reader::CheckCommandLine, which turns the program's command line into a verdict, the book
 * path with surrounding quotes removed, a log line holding the upper-cased path, and for a
 * rejection a message. A table drives the verdicts; one further case checks the rejection message.
 */
#include <gtest/gtest.h>

#include "reader/CommandLine.h"

using reader::CheckCommandLine;
using Verdict = reader::CommandLineCheck::Verdict;

TEST(CommandLine, TableOfCommandLines)
{
    struct Case {
        const char* line;
        Verdict verdict;
        const char* book;
        const char* log;
    };
    // Blank lines give NoBook, names with no extension or with ".ht" are accepted, and ".doc" is
    // rejected with an empty book.
    const Case cases[] = {
        {"", Verdict::NoBook, "", ""},
        {"   ", Verdict::NoBook, "", ""},
        {"\"/home/me/My Books/Emma.txt\"", Verdict::Accepted, "/home/me/My Books/Emma.txt",
         "Contents of Command$: '/HOME/ME/MY BOOKS/EMMA.TXT'"},
        {"/books/readme", Verdict::Accepted, "/books/readme", "Contents of Command$: '/BOOKS/README'"},
        {"/books/odd.ht", Verdict::Accepted, "/books/odd.ht", "Contents of Command$: '/BOOKS/ODD.HT'"},
        {"/books/Story.QrZip", Verdict::Accepted, "/books/Story.QrZip", "Contents of Command$: '/BOOKS/STORY.QRZIP'"},
        // A dot in a folder name is no extension.
        {"/home/me/.local/books/Emma", Verdict::Accepted, "/home/me/.local/books/Emma",
         "Contents of Command$: '/HOME/ME/.LOCAL/BOOKS/EMMA'"},
        {"/docs/notes.doc", Verdict::Rejected, "", "Invalid filename supplied as parameter"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const reader::CommandLineCheck check = CheckCommandLine(c.line);
        EXPECT_EQ(check.verdict, c.verdict);
        EXPECT_EQ(check.book, c.book);
        EXPECT_EQ(check.logLine, c.log);
    }
}

TEST(CommandLine, RejectionNamesTheExtensionsAndTheLineAsReceived)
{
    // The message lists the accepted extensions in upper case and quotes the line as received,
    // quote marks included.
    const reader::CommandLineCheck check = CheckCommandLine("\"/docs/notes.doc\"");
    EXPECT_EQ(check.message,
              "You can only read files with the following extensions:\r\n"
              "*.TXT;*.BRN;*.BFL;*.HTM;*.HTML;*.RTF;*.TEXT;*.QRTXT;*.QRHTM;*.QRRTF;*.PDB;*.PRC;*.ZIP;*.QRZIP;"
              "*.QRRAR;*.RAR\r\n\"/docs/notes.doc\" doesn't apply");
}
