/*
 * Loads a book stored inside a program file and hands its decoded text to a reader window.
 * LoadEmbeddedBook reads the whole file and looks for the header marker, then splits header and
 * compiled data with EmbeddedBook::Find. It decodes them through clsBIN and turns HTML tags and
 * constants into characters. It then drives the window through opening, bookmark, reindexing and
 * layout. OwnProgramFile names the running program unless a test has set a path.
 */
#include "stub/EmbeddedBookLoader.h"

#include <QCoreApplication>

#include "core/cSharedLang.h"
#include "core/cSharedLogging.h"
#include "core/cSharedText.h"
#include "core/mSHAREDStatus.h"
#include "files/cSharedFileSubs.h"
#include "formats/EmbeddedBook.h"
#include "formats/clsBIN.h"
#include "formats/cSharedHTML.h"
#include "platform/Clock.h"
#include "platform/Cp1252.h"
#include "platform/Guard.h"
#include "platform/Interaction.h"
#include "platform/RtError.h"
#include "reader/ReaderWindow.h"

namespace stub {

namespace {

// Set only through SetOwnProgramFileForTests; while it is empty, the running program's path is
// used.
std::string g_ownFileForTests;

void Log(const std::string& line) { cSharedLogging::Instance().LogEvent(line); }

std::string Translate(const std::string& text) { return cSharedLang::Instance().GetTranslation(text); }

void Tell(const char* text) { rt::Interaction().MsgBox(text, rt::vbOKOnly, ""); }

} // namespace

std::string OwnProgramFile()
{
    if (!g_ownFileForTests.empty()) return g_ownFileForTests;
    return cp1252::FromQString(QCoreApplication::applicationFilePath());
}

void SetOwnProgramFileForTests(const std::string& path) { g_ownFileForTests = path; }

bool IsBareStubName(const std::string& fileName)
{
    const cSharedText& text = cSharedText::Instance();
    return text.StringsEqual(fileName, "Quirelle_Stub.exe") || text.StringsEqual(fileName, "Quirelle_Stub");
}

LoadOutcome LoadEmbeddedBook(reader::IReaderWindow& window, const std::string& Filename, bool programStart)
{
    cSharedFileSubs& files = cSharedFileSubs::Instance();
    try {
        Log("Loading from: " + Filename);
        std::string header;
        std::string compiled;
        {
            // The whole program file lives only while the markers are searched.
            std::string program;
            files.LoadTextFile(Filename, program);
            if (program.find(EmbeddedBook::HeaderMarker()) == std::string::npos) {
                // The bare stub check is made only for a start-up load; a later load of the same
                // file only reports that there is no book.
                if (programStart && IsBareStubName(files.FileOnly(Filename))) {
                    Tell("Quirelle_Stub.exe is used to compile ebooks. Please run Quirelle.exe instead.");
                    return LoadOutcome::BareStub;
                }
                Tell("There is no ebook stored in this file.");
                return LoadOutcome::NoBook;
            }
            Log("Reading Book");
            // A header marker without a book marker behind it: an invalid call.
            if (!EmbeddedBook::Find(program, header, compiled)) rt::Raise(rt::errInvalidCall);
        }

        clsBIN BIN;
        BIN.KeyString = std::move(header);
        BIN.BinString = std::move(compiled);
        // Decoding progress goes to the status line; the two numeric arguments are ignored.
        BIN.Progress = [](short, short, const std::string& msg) { ShowOnStatus(msg); };
        Log("Converting book");
        BIN.ConvertLoadedBRN();
        std::string text = std::move(BIN.ConvertedString);

        ShowOnStatus(Translate("Converting HTML tags"));
        // Each pump lets the status text repaint before the next conversion of the whole text.
        window.Pump();
        cSharedHTML::Instance().HtmlToChar(text);
        ShowOnStatus(Translate("Converting HTML constants"));
        window.Pump();
        cSharedHTML::Instance().HTMLConstToChar(text);

        window.SetCaption(files.FileOnly(Filename));
        // A refused text is raised as an invalid call and so reaches the failure path below.
        if (!window.OpenBookText(std::move(text))) rt::Raise(rt::errInvalidCall);
        window.EnableBookCommands();
        window.SetBusy(false);
        window.ReadBookmark();
        Log("Reindexing file");
        window.ReindexFile(true);
        window.NoShape();
        window.HideLanguageList();
        return LoadOutcome::Shown;
    } catch (...) {
        // Any exception is turned into an RtError and recorded, and after cleanup that same error
        // is thrown again.
        const rt::RtError e = rt::ToRtError(std::current_exception());
        rt::RecordFailureDash(e, "LoadFile", "frmMain");
        // Failures during cleanup are swallowed, so the error thrown is always the original one.
        try {
            UnloadStatus();
            window.SetBusy(false);
            window.NoShape();
        } catch (...) {
        }
        throw e;
    }
}

} // namespace stub
