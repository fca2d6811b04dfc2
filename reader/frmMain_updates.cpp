// The update check (on request, and once automatically after start-up), the
// hand-over of a downloaded package to the updater program, the About box and
// the book search.
//
// The reader never runs what it downloaded: it writes updater.ini, starts the
// separate updater program that lies beside it (arguments as a list, no
// shell) and quits; without that program it opens the folder that holds the
// package and goes on.
#include <QApplication>
#include <QProcess>
#include <QTimer>

#include "core/cSharedLang.h"
#include "core/cSharedLang_forms.h"
#include "core/cSharedLogging.h"
#include "files/cSharedFileSubs.h"
#include "online/cSharedWWW.h"
#include "online/fSHAREDAbout.h"
#include "online/fSHAREDUpdater.h"
#include "platform/AppPaths.h"
#include "platform/Clock.h"
#include "platform/FileSystem.h"
#include "platform/Guard.h"
#include "platform/Interaction.h"
#include "platform/Shell.h"
#include "reader/frmMain.h"

namespace {

constexpr const char* kModule = "frmMain";
constexpr const char* kPackageName = "QuirelleEXE.exe";
constexpr const char* kAssociatesId = "lpymcuet-04";
constexpr int kUpdateDelayMs = 5000;

bool StartDetached(const std::string& program, const std::vector<std::string>& arguments,
                   const std::string& workingFolder)
{
    QStringList list;
    for (const std::string& a : arguments)
        list << QString::fromStdString(rt::NativePath(a));
    return QProcess::startDetached(QString::fromStdString(rt::NativePath(program)), list,
                                   QString::fromStdString(rt::NativePath(workingFolder)));
}

frmMain::ProgramStart& ProgramStarter()
{
    static frmMain::ProgramStart start = StartDetached;
    return start;
}

bool g_automaticCheck = true;

} // namespace

void frmMain::SetAutomaticUpdateCheckForTests(bool on) { g_automaticCheck = on; }

void frmMain::SetProgramStartForTests(ProgramStart start)
{
    ProgramStarter() = start ? std::move(start) : ProgramStart(StartDetached);
}

void frmMain::EnsureUpdater()
{
    if (updater_)
        return;
    updater_ = std::make_unique<fSHAREDUpdater>(this);
    updater_->InstallFile = [this] { Updater_InstallFile(); };
    lang::TranslateForm(cSharedLang::Instance(), updater_.get());
}

void frmMain::RunUpdateCheck(bool SuppressForm)
{
    EnsureUpdater();
    updater_->CheckForUpdate(SuppressForm, fSHAREDUpdater::VersionFileAddress(), fSHAREDUpdater::DetailsFileAddress(),
                             kPackageName, "");
}

void frmMain::mnuCheckUpdate_Click()
{
    rt::Guard("mnuCheckUpdate_Click", kModule, [&] { RunUpdateCheck(false); });
}

void frmMain::StartUpdateTimer()
{
    if (!Timer3) {
        Timer3 = new QTimer(this);
        Timer3->setInterval(kUpdateDelayMs);
        connect(Timer3, &QTimer::timeout, this, &frmMain::Timer3_Timer);
    }
    if (g_automaticCheck)
        Timer3->start();
}

void frmMain::Timer3_Timer()
{
    // Not under a dialog or question, nor inside a load or a pagination: the
    // timer stays on and looks again at its next tick.
    if (DialogOpen() || QApplication::activeModalWidget() || Busy() || Paginating())
        return;
    if (Timer3)
        Timer3->stop();
    // A failure here ends the automatic check, never the program.
    rt::Guard("Timer3_Timer", kModule, [&] {
        EnsureUpdater();
        if (updater_->NoAutoCheck())
            return;
        if (!updater_->DoCheckNow())
            return;
        RunUpdateCheck(true);
    });
}

void frmMain::Updater_InstallFile()
{
    hide();
    rt::Pump().ProcessEvents();
    bool handedOver = false;
    rt::Guard("Updater_InstallFile", kModule, [&] {
        if (updater_)
            updater_->hide();
        const std::string folder = rt::DataFolder();
        rt::ReplaceWholeFile(folder + "/updater.ini", kPackageName, rt::ReplaceReason::OwnFixedFile);
        const std::string program = rt::ProgramFolder() + "/Updater";
        if (rt::FileExists(program)) {
            handedOver = ProgramStarter()(program, {Caption()}, folder);
            if (!handedOver)
                cSharedLogging::Instance().AddAction("Could not start " + program, "Updater_InstallFile", kModule);
        } else {
            // Nothing here installs it: the user gets the folder that holds the package.
            cSharedLogging::Instance().LogEvent("No updater beside the program; the package is in " + folder);
            rt::ShellOpen(folder);
        }
    });
    if (handedOver) {
        Quit();
        return;
    }
    // The reader goes on; never with its window hidden.
    show();
}

void frmMain::ShowAbout()
{
    std::unique_ptr<fSHAREDAbout> box;
    rt::Guard("ShowAbout", kModule, [&] {
        box = std::make_unique<fSHAREDAbout>(this);
        rt::Interaction().ShowModal(*box);
    });
    box.reset();
}

void frmMain::cmdAmazon_Click()
{
    cSharedFileSubs& files = cSharedFileSubs::Instance();
    const std::string search = files.FileWithoutExt(files.FileOnly(CurrentFile()));
    if (!search.empty())
        cSharedWWW::Instance().SeekOnAmazon(search, true, kAssociatesId);
}
