/*
 * A fixed-size dialog that builds a standalone e-book from the book open in the reader. The user
 * types a title and author; on the first show the dialog fills in the stub program's path, a new
 * output file name and the open book's file. Create checks the stub, the output name and the
 * source in turn, then Build writes the stub's bytes, a header marker, a book marker and the
 * compiled book into a held file that replaces the output whole. The writer's progress reaches the
 * progress box through ShowBuildProgress.
 */
#include "view/frmEbook.h"

#include <algorithm>

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

#include "core/PictureBox.h"
#include "core/WrappingButton.h"
#include "core/cSharedLang.h"
#include "core/cSharedProgress.h"
#include "core/cSharedText.h"
#include "files/cSharedFileSubs.h"
#include "formats/EmbeddedBook.h"
#include "formats/clsBookDetails.h"
#include "formats/clsMakeBook.h"
#include "platform/AppPaths.h"
#include "platform/Clock.h"
#include "platform/Cp1252.h"
#include "platform/FileSystem.h"
#include "platform/HeldFiles.h"
#include "platform/Interaction.h"
#include "platform/RtError.h"

namespace {

// Twips to pixels at 15 twips a pixel.
int Px(int twips) { return twips / 15; }

// Text kept in code page 1252 becomes a QString through cp1252; field text goes back through
// cp1252::FromQString.
QString Q(const std::string& text) { return cp1252::ToQString(text); }

std::string Tr(const std::string& text) { return cSharedLang::Instance().GetTranslation(text); }

// Paths for QFile are read as UTF-8, not through code page 1252 like label text.
QString NativeQ(const std::string& path) { return QString::fromUtf8(rt::NativePath(path)); }

// For the Title caption, x 270 and w 1095 give right = 18 + 73 = 91; a size hint of 100 gives
// width min(91, 100) = 91, so the label starts at 0 and never crosses the dialog's left edge.
QLabel* Caption(QWidget* parent, const char* text, int x, int y, int w, int h)
{
    auto* label = new QLabel(QString::fromLatin1(text), parent);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // A caption stands right against its field: when the font makes its text
    // wider than its place, it grows to the left rather than losing letters.
    const int right = Px(x) + Px(w);
    const int width = std::min(right, std::max(Px(w), label->sizeHint().width()));
    label->setGeometry(right - width, Px(y), width, Px(h));
    return label;
}

// Positions are given in twips and set in pixels; integer division drops any remainder, so 330
// twips become 22 pixels.
template <class W>
W* Place(W* widget, const char* name, int x, int y, int w, int h)
{
    widget->setObjectName(QString::fromLatin1(name));
    widget->setGeometry(Px(x), Px(y), Px(w), Px(h));
    return widget;
}

} // namespace

frmEbook::frmEbook(QWidget* parent) : QDialog(parent)
{
    setObjectName("frmEbook");
    setWindowTitle("eBook Builder");
    // 8568 by 5436 twips become 571 by 362 pixels.
    setFixedSize(Px(8568), Px(5436));

    txtTitle = Place(new QLineEdit(this), "txtTitle", 1530, 270, 2805, 330);
    txtAuthor = Place(new QLineEdit(this), "txtAuthor", 1530, 720, 2805, 330);
    lblInFile = Place(new QLabel(this), "lblInFile", 2610, 3015, 4650, 330);
    lblStubLocation = Place(new QLabel(this), "lblStubLocation", 2610, 3555, 4650, 330);
    lblOutputFile = Place(new QLabel(this), "lblOutputFile", 2610, 4095, 4650, 330);
    cmdSelectInfile = Place(new QPushButton("...", this), "cmdSelectInfile", 7470, 3015, 600, 330);
    cmdFindStub = Place(new QPushButton("...", this), "cmdFindStub", 7470, 3555, 600, 330);
    cmdOutputFile = Place(new QPushButton("...", this), "cmdOutputFile", 7470, 4095, 600, 330);
    picProgress = Place(new PictureBox(this), "picProgress", 1890, 4770, 4650, 285);
    cmdExit = Place(new WrappingButton("Exit", this), "cmdExit", 360, 4635, 1050, 510);
    cmdCreate = Place(new WrappingButton("Create e-book", this), "cmdCreate", 7065, 4680, 1050, 510);
    Caption(this, "Title", 270, 270, 1095, 285);
    Caption(this, "Author", 270, 765, 1095, 285);
    Caption(this, "File you want to compile:", 315, 3060, 2130, 285);
    Caption(this, "Location of Quirelle_Stub.exe:", 315, 3600, 2130, 285);
    Caption(this, "Output File:", 1530, 4140, 915, 285);

    connect(cmdCreate, &QPushButton::clicked, this, &frmEbook::cmdCreate_Click);
    connect(cmdExit, &QPushButton::clicked, this, &frmEbook::cmdExit_Click);
}

frmEbook::~frmEbook() = default;

void frmEbook::showEvent(QShowEvent* event)
{
    // Form_Load sets loaded_, so the fields are filled and the dialog centred only on the first
    // show; later shows keep the fields' text and the dialog's place.
    if (!loaded_) {
        Form_Load();
        if (QScreen* screen = this->screen())
            move(screen->availableGeometry().center() - rect().center());
    }
    QDialog::showEvent(event);
}

void frmEbook::Form_Load()
{
    loaded_ = true;
    // Create refuses to build until a file exists at this path.
    lblStubLocation->setText(Q(rt::ProgramFolder() + "/Quirelle_Stub"));
    lblOutputFile->setText(Q(EmbeddedBook::NewBookFile()));
    lblInFile->setText(Q(QuirelleLoadedFile));
}

void frmEbook::Tell(const std::string& message)
{
    rt::Interaction().MsgBox(message, rt::vbOKOnly, "");
}

void frmEbook::ReadBookDetails(clsBookDetails& details)
{
    details.Title = cp1252::FromQString(txtTitle->text());
    details.Author = cp1252::FromQString(txtAuthor->text());
}

// Besides drawing through cSharedProgress, the value, maximum and text are also stored as
// properties on the box before it is asked to repaint.
void frmEbook::ShowBuildProgress(short CUrrent, short Max, const std::string& msg)
{
    cSharedProgress::Instance().ShowProgressString(picProgress, CUrrent, Max, msg, 0, 0);
    picProgress->setProperty("value", CUrrent);
    picProgress->setProperty("maximum", Max);
    picProgress->setProperty("text", Q(msg));
    picProgress->update();
}

// The checks run in order (stub, output name, source), and the first that fails tells the user and
// returns before building_ is set.
void frmEbook::cmdCreate_Click()
{
    // The writer lets window messages run; a second click meanwhile is ignored.
    if (building_)
        return;
    const std::string stub = cp1252::FromQString(lblStubLocation->text());
    const std::string output = cp1252::FromQString(lblOutputFile->text());
    const std::string input = cp1252::FromQString(lblInFile->text());
    cSharedFileSubs& files = cSharedFileSubs::Instance();
    if (!files.FileExists(stub)) {
        Tell(Tr("Please specify the location of Quirelle_Stub.exe"));
        return;
    }
    const cSharedText& text = cSharedText::Instance();
    // An output name containing either of these texts is refused before any file is read or
    // written.
    if (text.StringContains(output, "quirelle.exe") || text.StringContains(output, "quirelle_")) {
        Tell(Tr("You can't use Quirelle.exe or Quirelle_ in your output file name."));
        return;
    }
    if (!files.FileExists(input)) {
        Tell(Tr("I can't find the source file (") + input + ")");
        return;
    }
    building_ = true;
    try {
        Build();
        ShowBuildProgress(1, 1, "Compile Successful");
    } catch (...) {
        // Any failure from Build clears the progress box and names the output file with the
        // error's description and number.
        const rt::RtError e = rt::ToRtError(std::current_exception());
        ShowBuildProgress(0, 1, "");
        Tell(Tr("The e-book could not be written to ") + output + ": " + e.description() + " (" +
             std::to_string(e.number()) + ")");
    }
    // The writer is dropped and the flag cleared on both the success and the failure path, so a
    // later click can build again.
    writer_.reset();
    building_ = false;
}

// The stub is read whole before the output is touched, so a missing or unreadable stub raises
// without any file being replaced.
void frmEbook::Build()
{
    const std::string stub = cp1252::FromQString(lblStubLocation->text());
    const std::string output = cp1252::FromQString(lblOutputFile->text());

    writer_ = std::make_unique<clsMakeBook>();
    // The writer reports progress through this callback while MakeBookFile runs; cmdCreate_Click
    // drops the writer once Build returns or throws.
    writer_->Progress = [this](short c, short m, const std::string& msg) { ShowBuildProgress(c, m, msg); };
    clsBookDetails details;
    ShowBuildProgress(10, 100, Tr("Reading settings"));
    ReadBookDetails(details);

    QFile stubFile(NativeQ(stub));
    if (!stubFile.open(QIODevice::ReadOnly))
        rt::Raise(rt::errFileNotFound);
    const QByteArray stubBytes = stubFile.readAll();
    if (stubFile.error() != QFileDevice::NoError)
        rt::Raise(rt::errPathFileAccess);

    // The program is written whole into a held temporary file and only then
    // renamed over an earlier e-book (platform/HeldFiles.h). Its name is the
    // builder's own, which the user never names: one of the program's fixed
    // files, which each build replaces.
    const int failure = rt::ReplaceThroughHeldFile(rt::NativePath(output), [&](int fd) {
        // Each piece must be written whole; a nonzero failure code from WriteWhole is raised as a
        // write failure.
        auto put = [fd](const char* data, size_t size) {
            if (const int failure = rt::WriteWhole(fd, std::string_view(data, size)); failure != 0)
                rt::RaiseWriteFailure(failure);
        };
        // The file's layout is, in order: stub bytes, header marker, book marker, compiled text.
        put(stubBytes.constData(), static_cast<size_t>(stubBytes.size()));
        const std::string headerMarker = EmbeddedBook::HeaderMarker();
        put(headerMarker.data(), headerMarker.size());

        // These details are set only after the header marker is written; MakeBookFile fills
        // CompiledText, which goes out after the book marker.
        details.WriteToFile = "False";
        details.BookInputFile = cp1252::FromQString(lblInFile->text());
        details.UseBRNMode = true;
        // The open book is book text already, as the reader made it.
        details.RawText = RawTextOfBookText(QuirelleLoadedContent);
        writer_->MakeBookFile(details);

        const std::string bookMarker = EmbeddedBook::BookMarker();
        put(bookMarker.data(), bookMarker.size());
        put(details.CompiledText.data(), details.CompiledText.size());
        return 0;
    }, true, rt::ReplaceReason::OwnFixedFile);
    // The disk may find out only as the e-book is flushed that it has no room.
    if (failure != 0)
        rt::RaiseWriteFailure(failure);
    // The e-book is a program of its own.
    QFile::setPermissions(NativeQ(output), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                               QFileDevice::ExeOwner | QFileDevice::ReadGroup |
                                               QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                               QFileDevice::ExeOther);
}

void frmEbook::cmdExit_Click()
{
    // The dialog is hidden, not closed, so it keeps its fields; pending events run so the hide
    // shows at once.
    hide();
    rt::Pump().ProcessEvents();
}
