// Start-up, the compile run, the unattended compile and the program's end.
#include "compiler/frmMain.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

#include <algorithm>
#include <cstdio>

#include "compiler/frmSplash.h"
#include "core/PictureBox.h"
#include "core/cSHAREDDelay.h"
#include "core/cSHAREDShowError.h"
#include "core/cSHAREDSubs.h"
#include "core/cSharedLogging.h"
#include "core/cSharedProgress.h"
#include "core/mSHAREDStatus.h"
#include "formats/BookLoaders.h"
#include "formats/clsBookDetails.h"
#include "formats/clsMakeBook.h"
#include "online/fSHAREDAbout.h"
#include "platform/Clock.h"
#include "platform/Cp1252.h"
#include "platform/FileTable.h"
#include "platform/Guard.h"
#include "platform/Interaction.h"

namespace pressling {

namespace {

// Runs one start-up or ending step; a failure is passed over.
template <class F>
void Step(F&& body)
{
    try {
        body();
    } catch (...) {
    }
}

// The failure as the compile reports it: description, " in ", source.
std::string FailureMessage(std::exception_ptr failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const MakeBookError& e) {
        return e.description() + " in " + e.source();
    } catch (...) {
        const rt::RtError e = rt::ToRtError(std::current_exception());
        return e.description() + " in " + cp1252::FromQString(QCoreApplication::applicationName());
    }
}

} // namespace

void frmMain::Form_Load(const std::string& commandLine)
{
    std::unique_ptr<frmSplash> splash;
    Step([&] { splash = std::make_unique<frmSplash>(); });
    Step([&] { cSharedLogging::Instance().LogEvent("Startup", true); });
    Step([&] {
        if (splash)
            splash->show();
        rt::Pump().ProcessEvents();
    });
    Step([&] { ValidateForm(); });
    Step([&] { SetBookMode(kModeBRN); });
    Step([&] { setWindowTitle("Orrindale Software Pressling"); });
    Step([&] { cSHAREDDelay::Instance().Delay(1.5f); });
    Step([&] {
        if (splash)
            splash->hide();
        rt::Pump().ProcessEvents();
        splash.reset();
    });
    Step([&] {
        lblStatus->setText(cp1252::ToQString("Pressling version: " + cSHAREDSubs::Instance().AppVersion()));
    });
    if (commandLine.empty())
        return;

    // Unattended: what the settings file put into the window is compiled when
    // it passes the window's checks; the outcome decides the exit code.
    unattended_ = true;
    exitCode_ = 1;
    Step([&] { LoadConfig(commandLine); });
    Step([&] {
        show();
        repaint();
        rt::Pump().ProcessEvents();
    });
    bool written = false;
    Step([&] { written = CompileFromForm(); });
    exitCode_ = written ? 0 : 1;
    Step([&] {
        rt::Pump().ProcessEvents();
        hide();
    });
    CloseProgram();
}

void frmMain::Report(const std::string& message)
{
    // The unattended run tells the log and standard error; nobody answers boxes.
    rt::Guard("Report", "frmMain", [&] { cSharedLogging::Instance().LogEvent(message); });
    std::fprintf(stderr, "%s\n", cp1252::ToUtf8(message).c_str());
}

void frmMain::cmdMakeBRN_Click() { CompileFromForm(); }

bool frmMain::CompileFromForm()
{
    // The progress drawing lets events through, so a second click could arrive
    // while the first compile runs: it is refused.
    if (compiling_)
        return false;
    // Nothing checked the entries on the unattended run yet: the window's
    // checks decide there too. In the window they ran at the last edit, but
    // the input may have gone or a link turned the output into the input
    // since: an old book is never replaced by an empty one or written over
    // its own input.
    const Verdict verdict = CheckEntries(CurrentEntries(), bookMode_);
    if (!verdict.ok) {
        if (unattended_)
            Report(verdict.message);
        else
            ValidateForm();
        return false;
    }
    compiling_ = true;
    const bool buttonWasOn = cmdMakeBRN->isEnabled();
    cmdMakeBRN->setEnabled(false);
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{compiling_};

    try {
        fraCompiler->show();
        CompileBook();
        const std::string output = CurrentEntries().output;
        const std::string message = "Your new book has been saved to '" + output + "'\rYou'll need Quirelle " +
                                    std::string(kFirstReadingVersion) + " or later to read it.";
        if (unattended_) {
            std::string line = message;
            std::replace(line.begin(), line.end(), '\r', ' ');
            Report(line);
        } else {
            rt::Interaction().MsgBox(message, rt::vbOKOnly, "Pressling");
        }
        fraCompiler->hide();
        compiling_ = false;
        ValidateForm();
        lblStatus->setText(cp1252::ToQString("Version of Quirelle required to read file: " +
                                             std::string(kFirstReadingVersion) + " or later"));
        return true;
    } catch (...) {
        const std::string message = FailureMessage(std::current_exception());
        if (unattended_)
            Report(message);
        else if (rt::ToRtError(std::current_exception()).number() == rt::errDiskFull)
            // Room on the disk is the user's to make: the window says so as
            // the command line does, with no report to send.
            rt::Interaction().MsgBox(message, rt::vbOKOnly, "Pressling");
        else
            cSHAREDShowError::Instance().ShowErr(message);
        Step([&] { fraCompiler->hide(); });
        cmdMakeBRN->setEnabled(buttonWasOn);
        return false;
    }
}

void frmMain::CompileBook()
{
    try {
        makeBook_ = std::make_unique<clsMakeBook>();
        makeBook_->Progress = [this](short current, short max, const std::string& msg) {
            MakeBook_Progress(current, max, msg);
        };
        clsBookDetails details;
        FillBookDetails(details);
        // The source becomes book text as the reader makes it of the same
        // file (its letters decoded, its formatting converted, its paragraphs
        // made), so that the compiled book reads as the source does. The
        // window paints between the load's steps.
        bookloaders::LoadSteps steps;
        steps.Report.LetPaint = &LetStatusPaint;
        details.RawText = RawTextOfBookText(bookloaders::LoadBookFile(details.BookInputFile, {}, {}, steps).Text);
        details.WriteToFile = "True";
        makeBook_->MakeBookFile(details);
    } catch (...) {
        cSHAREDSubs::Instance().NormalMouse();
        throw;
    }
}

void frmMain::FillBookDetails(clsBookDetails& BookDetails)
{
    BookDetails.UseBFLMode = !chkBRNMode->isChecked();
    BookDetails.UseBRNMode = chkBRNMode->isChecked();
    const Entries e = CurrentEntries();
    BookDetails.Title = e.title;
    BookDetails.Author = e.author;
    BookDetails.BookInputFile = e.input;
    BookDetails.BookOutputFile = e.output;
    // The output box holds the name the user typed or picked (the command
    // line fills it too): the book may replace a file of that name.
    BookDetails.NamedOutput = rt::UserNamedPath(e.output);
}

void frmMain::MakeBook_Progress(short CUrrent, short Max, const std::string& msg)
{
    cSharedProgress::Instance().ShowProgressString(pic1, CUrrent, Max, msg, 0, 0);
}

void frmMain::cmdInfo_Click()
{
    auto about = std::make_unique<fSHAREDAbout>(this);
    rt::Interaction().ShowModal(*about);
}

void frmMain::cmdQuit_Click() { CloseProgram(); }

void frmMain::Delay(float DelayTime)
{
    const double start = rt::Clock().Timer();
    while (true) {
        double elapsed = rt::Clock().Timer() - start;
        if (elapsed < 0) // the clock went past midnight
            elapsed += 86400.0;
        if (elapsed > DelayTime)
            break;
        rt::Pump().ProcessEvents();
        rt::Clock().Sleep(10);
    }
}

void frmMain::CloseProgram()
{
    if (closing_)
        return;
    closing_ = true;
    // Every window of the program, the most recent first, then every file.
    Step([&] {
        const QWidgetList windows = QApplication::topLevelWidgets();
        for (auto it = windows.rbegin(); it != windows.rend(); ++it)
            if ((*it)->isVisible() && *it != this)
                (*it)->close();
        close();
    });
    Step([] { rt::CloseAll(); });
    ended_ = true;
    if (EndProgram)
        EndProgram(exitCode_);
    else
        QCoreApplication::exit(exitCode_);
}

} // namespace pressling
