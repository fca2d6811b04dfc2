/*
 * Drives the folder converter's window. BuildControls lays out the controls in twips turned into
 * pixels and wires the buttons, Form_Load fills in the description and the program's folder, and
 * cmdGo_Click runs a conversion. A run lists the folder's files; for each convertible entry,
 * ConvertEntry cleans leftovers in its folder once, gets the text through ConvertedText and writes
 * it with WriteText, and only then may pass the source to DeleteSource. Sources kept back go
 * through NotConverted or NotDeleted into the two lists that the closing summary reads. running_
 * is set for the whole run and makes Go, Exit and the close box do nothing.
 */
#include "converter/frmMain.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

#include <cerrno>
#include <cmath>

#include "converter/ConversionRules.h"
#include "core/cSHAREDSubs.h"
#include "core/cSharedGraphicsAPI.h"
#include "core/cSharedLogging.h"
#include "files/cSharedFileSelect.h"
#include "files/cSharedFileSubs.h"
#include "formats/BookEncoding.h"
#include "formats/clsPDBConv.h"
#include "platform/FileSystem.h"
#include "platform/AppPaths.h"
#include "platform/Blanks.h"
#include "platform/Clock.h"
#include "platform/Collection.h"
#include "platform/Cp1252.h"
#include "platform/Guard.h"
#include "platform/Interaction.h"
#include "platform/RtError.h"
#include "platform/RtfReader.h"
#include "platform/Removal.h"

namespace recaster {

namespace {

constexpr const char* kModule = "frmMain";

// Turns a length in twips into whole pixels, rounded to the nearest one: at 15 twips per pixel,
// 6300 twips give 420 pixels and 120 give 8.
int Px(double twips) { return static_cast<int>(std::nearbyint(twips / cSharedGraphicsAPI::TwipsPerPixel(true))); }

void Log(const std::string& line) { cSharedLogging::Instance().LogEvent(line); }

} // namespace

frmMain::frmMain() : QWidget(nullptr, Qt::Window | Qt::MSWindowsFixedSizeDialogHint),
      WriteNewFile([](const std::string& folder, const std::string& name, const std::string& bytes) {
          return rt::WriteNewFile(folder, name, bytes);
      })
{
    setObjectName("frmMain");
    setWindowTitle("Recaster");
    BuildControls();
}

frmMain::~frmMain() = default;

void frmMain::BuildControls()
{
    // The layout is given in twips and scaled through Px; width is reused for the label widths,
    // the right-aligned buttons and the fixed window size.
    const int width = Px(6300);
    const int margin = Px(120);

    Label2 = new QLabel(this);
    Label2->setObjectName("Label2");
    Label2->setAlignment(Qt::AlignCenter);
    Label2->setWordWrap(true);
    Label2->setGeometry(margin, Px(120), width - 2 * margin, Px(480));

    auto* source = new QLabel("Source Folder:", this);
    source->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    source->setGeometry(margin, Px(720), Px(1200), Px(315));
    txtPath = new QLineEdit(this);
    txtPath->setObjectName("txtPath");
    // The path box runs from its left edge to 720 twips short of the right edge, which leaves room
    // for the pick button at width - 600.
    txtPath->setGeometry(Px(1440), Px(720), width - Px(1440) - Px(720), Px(315));
    cmdPickSource = new QPushButton(". . .", this);
    cmdPickSource->setObjectName("cmdPickSource");
    cmdPickSource->setGeometry(width - Px(600), Px(690), Px(480), Px(375));

    chkRecurse = new QCheckBox("Recurse Subdirectories", this);
    chkRecurse->setObjectName("chkRecurse");
    chkRecurse->setGeometry(Px(1440), Px(1200), Px(3000), Px(315));
    chkDelete = new QCheckBox("Delete source files", this);
    chkDelete->setObjectName("chkDelete");
    chkDelete->setGeometry(Px(1440), Px(1560), Px(3000), Px(315));

    lblProgress = new QLabel(this);
    lblProgress->setObjectName("lblProgress");
    lblProgress->setAlignment(Qt::AlignCenter);
    lblProgress->setTextFormat(Qt::PlainText); // "&" is a plain character here
    lblProgress->setGeometry(margin, Px(2040), width - 2 * margin, Px(315));

    cmdExit = new QPushButton("Exit", this);
    cmdExit->setObjectName("cmdExit");
    cmdExit->setGeometry(margin, Px(2520), Px(1200), Px(420));
    cmdGo = new QPushButton("Go", this);
    cmdGo->setObjectName("cmdGo");
    cmdGo->setGeometry(width - margin - Px(1200), Px(2520), Px(1200), Px(420));

    setFixedSize(width, Px(3120));
    // The window is centred on the primary screen's free area; without a screen it stays where it
    // was placed.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - QPoint(this->width() / 2, height() / 2));

    connect(cmdPickSource, &QPushButton::clicked, this, [this] { cmdPickSource_Click(); });
    connect(cmdGo, &QPushButton::clicked, this, [this] { cmdGo_Click(); });
    connect(cmdExit, &QPushButton::clicked, this, [this] { cmdExit_Click(); });
}

void frmMain::Form_Load()
{
    Label2->setText(cp1252::ToQString(DescriptionLine()));
    txtPath->setText(cp1252::ToQString(cSharedFileSubs::Instance().AddSlashIfMissing(rt::ProgramFolder())));
    // Pending events are processed so the new texts show before startup is logged.
    rt::Pump().ProcessEvents();
    cSharedLogging::Instance().LogEvent("Program startup", true);
}

void frmMain::Form_Unload() { cSharedLogging::Instance().LogEvent("Program end"); }

void frmMain::closeEvent(QCloseEvent* event)
{
    // The close box does nothing while a run works through its list.
    if (running_ && event->spontaneous()) {
        event->ignore();
        return;
    }
    // A close that the program asks for itself, rather than the user's close box, is accepted even
    // during a run.
    event->accept();
    Form_Unload();
    if (EndProgram)
        EndProgram();
}

void frmMain::cmdPickSource_Click()
{
    rt::Guard("cmdPickSource_Click", kModule, [&] {
        // GetPath starts from the path in the box, and whatever it returns replaces the box's
        // text.
        const std::string chosen = cSharedFileSelect::Instance().GetPath(cp1252::FromQString(txtPath->text()));
        txtPath->setText(cp1252::ToQString(chosen));
    });
}

void frmMain::cmdExit_Click()
{
    if (running_)
        return;
    hide();
    // Lets the hide take effect on screen before the program ends.
    rt::Pump().ProcessEvents();
    // Ends at once: the window's unload step does not run.
    if (EndProgram)
        EndProgram();
}

void frmMain::SetIdle(bool idle)
{
    // The check boxes and the pick button stay enabled during a run; the run reads both check
    // boxes before its loop, so changing them midway has no effect on it.
    cmdExit->setEnabled(idle);
    cmdGo->setEnabled(idle);
    txtPath->setEnabled(idle);
}

void frmMain::cmdGo_Click()
{
    if (running_)
        return;
    SetIdle(false);
    // The trimmed, slash-ended path is written back, so the box shows exactly the folder that the
    // run uses.
    std::string folder = rt::TrimBlanks(cp1252::FromQString(txtPath->text()));
    folder = cSharedFileSubs::Instance().AddSlashIfMissing(folder);
    txtPath->setText(cp1252::ToQString(folder));
    if (folder.empty()) {
        rt::Interaction().MsgBox("Please specify a source path", rt::vbOKOnly, "");
        SetIdle(true);
        return;
    }
    if (!cSharedFileSubs::Instance().FolderExists(folder)) {
        rt::Interaction().MsgBox("Source folder does not exist", rt::vbOKOnly, "");
        SetIdle(true);
        return;
    }

    // The listing takes every name whose extension is a piece of the list;
    // the run keeps only the kinds it converts.
    rt::Collection<std::string> files;
    rt::Guard("cmdGo_Click", kModule, [&] {
        if (chkRecurse->isChecked())
            cSharedFileSubs::Instance().FillFilesRecursed(folder, "", ExtensionList(), files);
        else
            cSharedFileSubs::Instance().FillFiles(folder, ExtensionList(), files);
    });
    // Read once here, so the whole run follows one setting.
    const bool deleteSources = chkDelete->isChecked();
    running_ = true;
    // The summary lists and the set of cleaned folders belong to a single run and start empty each
    // time.
    notConverted_.clear();
    notDeleted_.clear();
    cSHAREDSubs::Instance().BusyMouse();

    // claimed lives only for this run, so a text file written by an earlier run never counts as
    // claimed; WriteText recognises such a file by its content instead.
    std::set<std::string> claimed;
    cleaned_.clear();
    const long count = files.Count();
    // The collection is indexed from 1 to Count.
    for (long i = 1; i <= count; ++i) {
        const std::string entry = files.Item(i);
        // Entries of kinds the run does not convert are passed over without being shown.
        if (KindOf(entry) == Kind::None)
            continue;
        lblProgress->setText(cp1252::ToQString(entry));
        // Pumping events here repaints the progress line and keeps the window responsive; Go and
        // Exit are disabled and running_ stops re-entry meanwhile.
        rt::Pump().ProcessEvents();
        if (OnFile)
            OnFile(entry);
        rt::Guard("cmdGo_Click", kModule, [&] { ConvertEntry(folder, entry, deleteSources, claimed); });
    }

    files.Clear();
    cSHAREDSubs::Instance().NormalMouse();
    const std::string summary = RunSummary(notConverted_, notDeleted_);
    // An empty summary means nothing was kept back, and no message box appears.
    if (!summary.empty())
        rt::Interaction().MsgBox(summary, rt::vbOKOnly, "");
    // When sources are kept, the reminder follows every run, even one that converted nothing.
    if (!deleteSources)
        rt::Interaction().MsgBox(ReminderText(), rt::vbOKOnly, "");
    running_ = false;
    SetIdle(true);
    rt::Pump().ProcessEvents();
}

void frmMain::NotConverted(const std::string& source, const std::string& entry, const std::string& reason,
                           const std::string& detail)
{
    // Both kinds of note share the "Kept" log prefix; the log gets the full path and the detail,
    // while the summary gets only the entry and the reason.
    Log("Kept " + source + ": " + reason + detail);
    notConverted_.push_back({entry, reason});
}

void frmMain::NotDeleted(const std::string& source, const std::string& entry, const std::string& reason,
                         const std::string& detail)
{
    Log("Kept " + source + ": " + reason + detail);
    notDeleted_.push_back({entry, reason});
}

void frmMain::ConvertEntry(const std::string& folder, const std::string& entry, bool deleteSources,
                           std::set<std::string>& claimed)
{
    const std::string source = folder + entry;
    const std::string target = TextFileFor(source);
    // Leftovers are cleaned in the source's own folder before anything else, even when the entry
    // is then skipped or fails.
    RemoveLeftovers(rt::PathOnly(source));
    // Another source of this run already gave this text file (a.htm, a.html).
    if (claimed.count(target)) {
        Log("Skipped " + source + ": " + target + " already holds the text of another file");
        // The summary names the text file from the relative entry, not from the full path.
        notConverted_.push_back({entry, rt::FileOnly(TextFileFor(entry)) + " already holds the text of another file"});
        return;
    }
    std::string text = ConvertedText(source, entry);
    // An empty text means either that a reason was already noted or that the source had nothing to
    // read.
    if (text.empty())
        return;
    CollapseLineBreaks(text);
    if (!WriteText(source, entry, text))
        return;
    // The name is claimed only after a successful write: if a.htm fails to write, a.html in the
    // same run may still produce a.txt.
    claimed.insert(target);
    // Deletion comes last, so a source goes only once its text is on disk and has been checked.
    if (deleteSources)
        DeleteSource(source, entry);
}

std::string frmMain::ConvertedText(const std::string& source, const std::string& entry)
{
    std::string bytes;
    // PalmDOC books go through the book converter; every other kind is loaded as bytes first.
    if (KindOf(entry) == Kind::PalmDoc) {
        if (!ConvertPalm(source, bytes)) {
            NotConverted(source, entry, "it could not be read as a PalmDOC book");
            return {};
        }
    } else if (!cSharedFileSubs::Instance().LoadTextFile(source, bytes)) {
        NotConverted(source, entry, "it could not be read");
        return {};
    }
    // A source with nothing to read gives no text file, and no message.
    if (VisibleCharacters(bytes) == 0)
        return {};
    // RTF text skips the length comparison below; the reader's Unicode text is turned into the
    // code page.
    if (KindOf(entry) == Kind::Rtf) {
        const rtf::Result rtf = rtf::Read(bytes);
        if (!rtf.ok) {
            NotConverted(source, entry, "the RTF reader refused it", " (" + rtf.error + ")");
            return {};
        }
        return bookencoding::CodePageFromUnicode(rtf.text);
    }
    // Decoded as the reader decodes a book's bytes (byte order marks, UTF-8,
    // the code page), into plain text: a text file is no book text, and
    // holds the characters that book text shows as look-alikes as themselves.
    std::string text = bookencoding::ToCodePageText(std::move(bytes));
    // readable is counted before HtmlToFileText changes text in place, and written after it, so
    // the two counts compare the same source before and after conversion.
    const size_t readable = ReadableCharacters(text);
    HtmlToFileText(text);
    const size_t written = VisibleCharacters(text);
    if (FarShorter(written, readable)) {
        NotConverted(source, entry, "its text came out far shorter than the file",
                     " (" + std::to_string(written) + " of " + std::to_string(readable) + " characters)");
        return {};
    }
    return text;
}

void frmMain::RemoveLeftovers(const std::string& folder)
{
    // insert reports false for a folder already cleaned in this run, so each folder is scanned at
    // most once per run.
    if (!cleaned_.insert(folder).second)
        return;
    if (const int removed = rt::RemoveDeadMarkedFiles(folder); removed > 0)
        Log("Removed temporary files that an ended run left in " + folder + ": " + std::to_string(removed));
}

bool frmMain::WriteText(const std::string& source, const std::string& entry, const std::string& text)
{
    const std::string target = TextFileFor(source);
    // A text file that holds this very text (written by an earlier run that
    // ended before it could go on) is not written a second time.
    if (const std::string same = rt::FileHoldingInSeries(rt::PathOnly(target), rt::FileOnly(target), text);
        !same.empty()) {
        Log("Not written again: " + same + " already holds the text of " + source);
        return true;
    }
    // written is the path actually used, possibly a later free name in the series; an empty result
    // means the write failed.
    const std::string written = WriteNewFile(rt::PathOnly(target), rt::FileOnly(target), text);
    if (written.empty()) {
        // errno is copied at once, before any other call can change it.
        const int failure = errno;
        if (rt::OutOfRoom(failure)) {
            NotConverted(source, entry, "its text file could not be written: there is no space left on the disk",
                         " (" + target + ")");
            return false;
        }
        // Only EOPNOTSUPP gets an explanation appended; other errors give the bare reason.
        const std::string why = failure == EOPNOTSUPP ? ": " + rt::RenameFailureText(EOPNOTSUPP) : std::string();
        NotConverted(source, entry, "its text file could not be written", " (" + target + why + ")");
        return false;
    }
    // A different path means the target name was taken and the next free one was used.
    if (written != target)
        Log("Wrote " + written + ": " + target + " already exists");
    std::string back;
    // A file that cannot be read back counts as empty, which never equals text because empty texts
    // returned earlier, so it is reported as incomplete.
    try {
        back = rt::ReadWholeFile(written);
    } catch (...) {
        back.clear();
    }
    if (back != text) {
        NotConverted(source, entry, "its text file does not hold the whole text", " (" + written + ")");
        return false;
    }
    return true;
}

void frmMain::DeleteSource(const std::string& source, const std::string& entry)
{
    // The user's own protection stands: a read-only source is not made writable.
    if (cSharedFileSubs::Instance().isReadonly(source)) {
        NotDeleted(source, entry, "it is read-only");
        return;
    }
    // The trash is tried first; only when it refuses is the file removed outright.
    if (rt::MoveDiscardedToTrash(source)) {
        Log("Moved to the trash: " + source);
        return;
    }
    try {
        rt::RemoveDiscardedFile(source);
        Log("Deleted: " + source);
    } catch (...) {
        // Any exception from the removal is turned into an RtError that supplies the summary's
        // detail.
        const rt::RtError e = rt::ToRtError(std::current_exception());
        NotDeleted(source, entry, "it could be neither moved to the trash nor deleted",
                   " (" + rt::FailureText(e) + ")");
    }
}

bool frmMain::ConvertPalm(const std::string& Filename, std::string& text)
{
    // ok starts false and becomes true only when ConvertFile returns true inside the guard.
    bool ok = false;
    clsPDBConv converter;
    rt::Guard("ConvertPalm", kModule, [&] { ok = converter.ConvertFile(Filename, true); });
    // Whatever the converter produced is handed out even on failure; ConvertedText discards it
    // when false comes back.
    text = converter.ConvertedString;
    if (ok)
        return true;
    // On failure the partial output is kept under the name from FailedFileFor, unless a file of
    // that name's series already holds the same bytes.
    const std::string output = FailedFileFor(Filename);
    const std::string folder = rt::PathOnly(output);
    const std::string name = rt::FileOnly(output);
    // A log line is written only when a write was tried and failed; errno then chooses the
    // explanation that is added.
    if (rt::FileHoldingInSeries(folder, name, converter.ConvertedString).empty() &&
        WriteNewFile(folder, name, converter.ConvertedString).empty())
        Log("Could not write " + output +
            (errno == EOPNOTSUPP ? ": " + rt::RenameFailureText(EOPNOTSUPP)
             : rt::OutOfRoom(errno) ? std::string(": there is no space left on the disk")
                                    : std::string()));
    return false;
}

} // namespace recaster
