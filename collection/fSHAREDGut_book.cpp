// The book buttons of the browser: the chosen book is fetched into the save
// folder, unpacked when it is a zip archive, given the name "<title> - <file
// root>.txt", and after "Download and Read" handed to the reader. The
// completion routine also serves the catalogue's transfers: it tells of an
// error page sent in place of a file (an answer other than success is kept
// neither as a book nor as a catalogue file; a book's page that came with
// success is deleted).
#include <QLabel>
#include <QLineEdit>

#include <cerrno>

#include "collection/GutDownloads.h"
#include "collection/fSHAREDGut.h"
#include "core/cSHAREDSubs.h"
#include "core/cSharedLang.h"
#include "files/cSharedFileSubs.h"
#include "online/fSHAREDInternet.h"
#include "platform/AppPaths.h"
#include "platform/Clock.h"
#include "platform/Cp1252.h"
#include "platform/FileSystem.h"
#include "platform/Guard.h"
#include "platform/Interaction.h"
#include "platform/Removal.h"
#include "platform/Trail.h"

namespace {

constexpr const char* kModule = "frmGUT";

QString Q(const std::string& s) { return cp1252::ToQString(s); }
std::string S(const QString& s) { return cp1252::FromQString(s); }

std::string Translate(const std::string& text) { return cSharedLang::Instance().GetTranslation(text); }

void Tell(const std::string& text) { rt::Interaction().MsgBox(text, rt::vbOKOnly, rt::ProgramName()); }

bool IsZip(const std::string& path) { return cp1252::ToLower(path).find(".zip") != std::string::npos; }

} // namespace

void fSHAREDGut::cmdDownload_Click() { DownloadChosenBook(false); }

void fSHAREDGut::cmdDownloadAndRead_Click() { DownloadChosenBook(true); }

void fSHAREDGut::DownloadChosenBook(bool read)
{
    if (S(txtUrl->text()) == "-") {
        Tell(Translate("Please select a book from the list first"));
        return;
    }
    if (!cSharedFileSubs::Instance().FolderExists(S(txtDownloadPath->text()))) {
        Tell(Translate("Invalid output folder. Please fix it."));
        return;
    }
    transferState_ = 4;
    ReadAfterDownload = read;
    StartBookDownload(true);
}

void fSHAREDGut::StartBookDownload(bool bGetSize)
{
    try {
        BookFileName = S(lblFilename->text());
        TransferURL = S(txtUrl->text());
        if (BookFileName.find('?') != std::string::npos) {
            std::string list;
            if (cSharedFileSubs::Instance().LoadTextFile(DataFile("GutFiles.txt"), list))
                gutcat::ResolveUnknownCharacter(list, BookFileName, TransferURL);
        }
        SaveFolder = rt::AddSlashIfMissing(S(txtDownloadPath->text()));
        txtDownloadPath->setText(Q(SaveFolder));
        BookFinalName = gutcat::BookFinalName(S(lblTitle->text()), BookFileName);
        // Names from the catalogue never leave the save folder.
        if (gutcat::SafeFileName(BookFileName) != BookFileName || gutcat::SafeFileName(BookFinalName) != BookFinalName) {
            rt::RecordInTrail("Refused file name " + BookFileName, "StartBookDownload", kModule);
            SetStatus("Cannot save a file named " + BookFileName);
            transferState_ = 0;
            return;
        }
        // The download never replaces a file of the folder: once it has
        // arrived it takes the first free name of this one's series
        // (fSHAREDInternet::Replacing), which DownloadCompleted reads back.
        TransferFile = SaveFolder + BookFileName;
        bookFile_.clear();
        BookUnpacked = false;
    } catch (...) {
        SetStatus(rt::ToRtError(std::current_exception()).description());
        transferState_ = 0;
        return;
    }
    StartTransfer(bGetSize);
}

void fSHAREDGut::UnpackBook(const std::string& file, const std::string& folder)
{
    rt::Guard("UnpackBook", kModule, [&] { cSharedFileSubs::Instance().MkMissingDir(folder); });
    if (!IsZip(file)) {
        BookUnpacked = true;
        return;
    }
    BookUnpacked = false;
    gutcat::UnpackedBook unpacked;
    try {
        unpacked = gutcat::UnpackZippedBook(file, folder, BookFinalName);
    } catch (...) {
        SetStatus("Unzip: " + rt::ToRtError(std::current_exception()).description());
    }
    if (!unpacked.refusal.empty())
        SetStatus("Unzip: " + unpacked.refusal);
    if (!unpacked.unpacked) {
        Tell("Error unpacking zip file");
        return;
    }
    SetStatus("Unpacked " + file + " to " + folder);
    BookUnpacked = true;
    bookFile_ = unpacked.bookFile;
}

void fSHAREDGut::DownloadCompleted()
{
    auto step = [](auto&& body) { rt::Guard("DownloadCompleted", kModule, body); };
    const bool book = transferState_ == 4;
    // A book whose answer was refused never landed: TransferFile names no file of it.
    const bool arrived = book && !TransferFailed && !errorPageRefused_;
    cSharedFileSubs& files = cSharedFileSubs::Instance();

    if (arrived) {
        step([&] { TransferFile = Inet().SavedFile(); });
        step([&] {
            SetStatus("Unpacking file");
            rt::Pump().ProcessEvents();
        });
        step([&] { UnpackBook(TransferFile, SaveFolder); });
        step([&] {
            SetStatus("");
            rt::Pump().ProcessEvents();
        });
        step([&] {
            if (IsZip(TransferFile) || !files.FileExists(TransferFile))
                return;
            // The final name, or the next free one: an existing file stays as
            // it is, also one that takes the name first.
            const rt::FreeNameTaken taken =
                rt::TakeFreeNameInFolder(SaveFolder, BookFinalName, [&](const std::string& target) {
                    return rt::RenameWithoutReplacing(TransferFile, target) ? 0 : errno;
                });
            if (taken.error != 0) {
                rt::RecordInTrail("Cannot rename " + TransferFile + " to " + taken.path + ": " +
                                      rt::RenameFailureText(taken.error),
                                  "DownloadCompleted", kModule);
                return;
            }
            TransferFile = taken.path;
            bookFile_ = taken.path;
        });
    }
    // A failed or refused transfer left nothing under TransferFile; an empty
    // book that arrived is removed.
    if (arrived)
        step([&] {
            if (rt::RemoveRefusedDownload(TransferFile, [](const std::string& file) { return rt::FileLength(file) == 0; }) &&
                bookFile_ == TransferFile)
                bookFile_.clear();
        });

    // A book whose answer was an error never took a name; a book's page of
    // a successful answer is there under the book's new name. (A catalogue
    // file that was an error page never replaced the earlier one, and the
    // run that fetched it tells so.)
    bool errorPage = book && errorPageRefused_;
    if (arrived)
        step([&] { errorPage = gutcat::LooksLikeErrorPage(TransferFile); });
    if (errorPage) {
        step([&] { SetStatus("Error - Could not retrieve file"); });
        if (arrived)
            step([&] { rt::RemoveRefusedDownload(TransferFile, gutcat::LooksLikeErrorPage); });
        Busy(false);
        step([&] { Tell(Translate("File not found on server. Please check the URL and try again.")); });
        return;
    }

    if (book && ReadAfterDownload && !TransferFailed && BookUnpacked) {
        bool chosen = false;
        step([&] {
            if (!bookFile_.empty() && files.FileExists(bookFile_)) {
                FileToLoad = bookFile_;
                chosen = true;
            } else if (files.FileExists(TransferFile)) {
                FileToLoad = TransferFile; // an archive without a text member: the reader picks from it
                chosen = true;
            } else {
                Tell(Translate("Cannot determine the file name, please open manually from") + " " +
                     S(txtDownloadPath->text()));
            }
        });
        if (chosen) {
            StoreSettings();
            hide();
            rt::Pump().ProcessEvents();
        }
    }
    Busy(false);
}
