/*
 * Builds e-book programs for the stub reader's tests by joining the built stub's bytes with the
 * two markers and a book compiled by the book writer. It also sets up and undoes the process-wide
 * state a stub window test touches. StubProgram reads the stub once and hands the same bytes to
 * every later call. WriteProgram appends a tail, such as AppendedBook's result, and leaves the
 * file readable, writable and runnable by its owner alone.
 */
#include "StubTestSupport.h"

#include <QFile>

#include "core/cSHAREDSettings.h"
#include "core/mSHAREDRegistry.h"
#include "engine/ReaderOptions.h"
#include "formats/clsBookDetails.h"
#include "formats/clsMakeBook.h"
#include "platform/LibraryForm.h"
#include "reader/CommandLine.h"
#include "reader/frmMain.h"
#include "reader/mSharedBookmarks.h"
#include "stub/EmbeddedBookLoader.h"
#include "support/TempDir.h"
#include "support/TestProgram.h"

std::string Narrow(const char16_t* text)
{
    std::string out;
    // Each 16-bit unit is cut to its low byte, so only ASCII text comes through unchanged; the
    // loop stops at the first zero unit.
    for (const volatile char16_t* p = text; *p; ++p)
        out.push_back(static_cast<char>(*p));
    return out;
}

std::string HeaderMarker() { return Narrow(u"[START][HEADER]"); }
std::string BookMarker() { return Narrow(u"[START][BOOK]"); }

std::string Compiled(const std::string& text)
{
    clsBookDetails d;
    d.RawText = text;
    d.WriteToFile = "False";
    d.UseBRNMode = true;
    clsMakeBook().MakeBookFile(d);
    // The compiled text is read back from the details that MakeBookFile was given.
    return d.CompiledText;
}

std::string Paragraphs(int count, const std::string& word)
{
    std::string text;
    // For count 2 and word "first" this gives "Paragraph 1 of the first book, ..." and then
    // "Paragraph 2 ...", each followed by a blank line; a count of 0 or less gives "".
    for (int i = 1; i <= count; ++i)
        text += "Paragraph " + std::to_string(i) + " of the " + word + " book, long enough to fill a line of its page.\r\n\r\n";
    return text;
}

const std::string& StubProgram()
{
    static const std::string bytes = ReadBytes(std::string(QUIRELLE_BIN_DIR) + "/Quirelle_Stub");
    return bytes;
}

std::string WriteProgram(const std::string& path, const std::string& tail)
{
    WriteBytes(path, StubProgram() + tail);
    QFile::setPermissions(QString::fromStdString(path),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return path;
}

std::string AppendedBook(const std::string& text) { return HeaderMarker() + BookMarker() + Compiled(text); }

void CopyTextLibrary(const std::string& folder)
{
    QFile::copy(QString::fromStdString(std::string(QUIRELLE_BIN_DIR) + "/libMarkstrip.so"),
                QString::fromStdString(folder + "/libMarkstrip.so"));
}

void StubWindowTest::SetUp()
{
    qputenv("XDG_DATA_HOME", QByteArray::fromStdString(xdg.path()));
    registry::SetRefreshDatabases(false);
    frmMain::SetProcessEndForTests([this] { ++ended; });
    // The reader's 5-second update timer never starts: its first-run
    // question would come or not with the machine's speed.
    frmMain::SetAutomaticUpdateCheckForTests(false);
    user.AcknowledgeMessages(true);
}

void StubWindowTest::TearDown()
{
    // The stub's program file and the reader's command line are emptied first, before the
    // settings, bookmarks and options stores are reset.
    stub::SetOwnProgramFileForTests("");
    reader::SetProgramCommandLine("");
    frmMain::SetProcessEndForTests(nullptr);
    frmMain::SetAutomaticUpdateCheckForTests(true);
    rt::SetLibraryForm(LibraryForm::Current);
    cSHAREDSettings::ResetForTests();
    mSharedBookmarks::ResetForTests();
    ResetReaderOptions();
    RestoreTestProgramFolder();
}
