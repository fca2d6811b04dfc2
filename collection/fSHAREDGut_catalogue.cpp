// The catalogue run of the browser: "Download Catalogue" fetches the mirror's
// directory listing and title index (and, when asked for, the Australian
// catalogue) one after the other into the data folder, then builds the
// catalogue from them and reloads the list; "Regen Catalogue" builds it from
// the copies already there. A one-second timer steps from one finished
// transfer to the next; the transfer window's events only set flags.
#include <QPushButton>
#include <QTimer>

#include "collection/CatalogueFile.h"
#include "collection/GutAustralia.h"
#include "collection/GutDownloads.h"
#include "collection/GutListing.h"
#include "collection/GutTitleIndex.h"
#include "collection/fSHAREDGut.h"
#include "core/cSHAREDSettings.h"
#include "files/cSharedFileSubs.h"
#include "online/fSHAREDInternet.h"
#include "platform/AppPaths.h"
#include "platform/Clock.h"
#include "platform/Cp1252.h"
#include "platform/FileSystem.h"
#include "platform/Guard.h"
#include "platform/Interaction.h"

#include <QLineEdit>

namespace {

constexpr const char* kModule = "frmGUT";
int g_tick = 1000;

std::string S(const QString& s) { return cp1252::FromQString(s); }

int Ask(const std::string& question)
{
    return rt::Interaction().MsgBox(question, rt::vbYesNo, rt::ProgramName());
}

} // namespace

void fSHAREDGut::SetTickForTests(int ms) { g_tick = ms > 0 ? ms : 1000; }

void fSHAREDGut::cmdUpdateCat_Click()
{
    auto step = [](auto&& body) { rt::Guard("sub cmdupdatecat_click", kModule, body); };
    bool present = true; // when the test fails, the question is asked
    step([&] { present = cSharedFileSubs::Instance().FileExists(DataFile("GutIndex.txt")); });
    if (present) {
        int answer = rt::vbYes;
        step([&] {
            answer = Ask("You already have a catalogue. Are you sure you want to download a new one? (9mb or more of "
                         "data)");
        });
        if (answer == rt::vbNo)
            return;
    }
    WantAustralia = false;
    step([&] {
        WantAustralia = Ask("If you live in Australia, you can also access the Project Gutenberg Australia files. Do "
                            "you live in Australia?") == rt::vbYes;
    });
    step([&] {
        TransferURL = gutcat::WithFinalSlash(S(txtCatalogURL->text())) + "ls-R";
        TransferFile = DataFile("ls-R");
    });
    catalogueRun_ = true;
    EnableRunButtons(false);
    transferState_ = 1;
    StartTransfer(true);
}

void fSHAREDGut::StartTransfer(bool bGetSize)
{
    Timer1->setInterval(g_tick);
    Timer1->start();
    Busy(true);
    TransferDone = false;
    TransferFailed = false;
    errorPageRefused_ = false;
    std::string failure;
    try {
        fSHAREDInternet& inet = Inet();
        // One transfer at a time: the one under way ends here and is not resumed.
        if (inet.Connected())
            inet.Cancel();
        inet.ApplyProxy();
        // A catalogue file is the program's own and replaces the earlier
        // run's copy; a book takes the first free name of its file's series
        // when it has arrived, replacing nothing.
        if (transferState_ == 4)
            inet.Replacing.reset();
        else
            inet.Replacing = rt::ReplaceReason::OwnFixedFile;
        inet.DownloadFile(TransferURL, TransferFile, bGetSize);
        // Neither running nor reported: nothing will ever report it.
        if (!TransferDone && !TransferFailed && !inet.Connected())
            failure = "The transfer could not be started";
    } catch (...) {
        failure = rt::ToRtError(std::current_exception()).description();
    }
    if (failure.empty())
        return;
    // A transfer that cannot start ends the run.
    Busy(false);
    SetStatus("Downloading: " + TransferURL + " - " + failure);
    Timer1->stop();
    transferState_ = 0;
    EndCatalogueRun();
}

void fSHAREDGut::Timer1_Timer()
{
    Timer1->stop();
    if (!TransferDone) {
        if (TransferFailed) {
            transferState_ = 0;
            EndCatalogueRun();
        } else {
            Timer1->start();
        }
        return;
    }
    switch (transferState_) {
    case 1:
        transferState_ = 2;
        // The address is read again: an edit during the first transfer counts.
        TransferURL = gutcat::WithFinalSlash(S(txtCatalogURL->text())) + "GUTINDEX.ALL";
        TransferFile = DataFile("GUTINDEX.ALL");
        StartTransfer(true);
        return;
    case 2:
        if (WantAustralia) {
            transferState_ = 3;
            TransferURL = gutcat::WithFinalSlash(AustraliaRoot) + "catalogue.txt";
            TransferFile = DataFile("catalogue.txt");
            StartTransfer(true);
            return;
        }
        transferState_ = 0;
        ParseAll(false);
        return;
    case 3:
        transferState_ = 0;
        ParseAll(true);
        return;
    default:
        // After a book the state stays; the timer stays off.
        return;
    }
}

void fSHAREDGut::cmdRegenCatalogue_Click()
{
    if (rt::Interaction().MsgBox("This will regenerate your catalogue using the downloaded source files. Are you sure?",
                                 rt::vbYesNo, rt::ProgramName()) != rt::vbYes)
        return;
    catalogueRun_ = true;
    EnableRunButtons(false);
    bool australia = false;
    rt::Guard("cmdRegenCatalogue_Click", kModule,
              [&] { australia = cSharedFileSubs::Instance().FileExists(DataFile("catalogue.txt")); });
    ParseAll(australia);
}

void fSHAREDGut::ParseAll(bool withAustralia)
{
    const std::string folder = rt::DataFolder();
    auto step = [](auto&& body) { rt::Guard("Timer1_Timer", kModule, body); };
    gutcat::TakeRefusals();
    step([&] { gutcat::ParseLSLR(folder); });
    step([&] {
        gutcat::ParseGutindexAll(folder, [this](const std::string& text) {
            SetStatus(text);
            rt::Pump().ProcessEvents();
        });
    });
    if (withAustralia)
        step([&] { gutcat::ParsePGAustralia(folder); });
    // A catalogue file its owner made read-only, or whose folder is not
    // there, stays as it is: said once a run, with the reason.
    step([] { cSHAREDSettings::ShowRefusals(gutcat::TakeRefusals()); });
    step([&] { LoadCatalogue(); });
    EndCatalogueRun();
}

void fSHAREDGut::EndCatalogueRun()
{
    catalogueRun_ = false;
    EnableRunButtons(true);
    UpdateRegenButton();
}

// ---- events of the transfer window ------------------------------------------------

void fSHAREDGut::InetForm_Status(const std::string& text)
{
    if (!loaded_)
        return;
    rt::Guard("sub inetform_status", kModule, [&] { SetStatus(text); });
}

void fSHAREDGut::InetForm_DownloadFinished()
{
    if (!loaded_)
        return;
    auto step = [](auto&& body) { rt::Guard("sub inetform_downloadfinished", kModule, body); };
    step([&] { DownloadCompleted(); });
    step([&] { SetStatus("Download finished"); });
    TransferDone = true;
}

void fSHAREDGut::InetForm_DownloadError(const std::string& message)
{
    if (!loaded_)
        return;
    const bool statusRefused = InetForm && InetForm->StatusRefused();
    // A book's answer other than success is told as the server's page in its
    // place.
    if (transferState_ == 4) {
        if (statusRefused)
            errorPageRefused_ = true;
        if (errorPageRefused_) {
            InetForm_DownloadFinished();
            return;
        }
    }
    // A catalogue file that came with success as the server's page about an
    // error was not kept (CheckDownload).
    const bool errorPage = transferState_ != 4 && errorPageRefused_;
    auto step = [](auto&& body) { rt::Guard("sub inetform_downloaderror", kModule, body); };
    step([&] { SetStatus(message); });
    TransferFailed = true;
    step([&] { DownloadCompleted(); });
    // A catalogue file the server refused, with its status or with an error
    // page, ends the run as any failed transfer does: nothing is parsed, and
    // the user is told once.
    if (statusRefused || errorPage)
        step([&] { TellCatalogueNotUpdated(errorPage ? "The server answered with an error page" : message); });
}

void fSHAREDGut::TellCatalogueNotUpdated(const std::string& reason)
{
    std::string text =
        "The catalogue was not updated: " + rt::FileOnly(TransferFile) + " could not be downloaded. " + reason + ".";
    if (cSharedFileSubs::Instance().FileExists(DataFile("GutIndex.txt")))
        text += " Your earlier catalogue is kept.";
    rt::Interaction().MsgBox(text, rt::vbOKOnly, rt::ProgramName());
}
