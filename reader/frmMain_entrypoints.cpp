// The entry points into the loader: the Load command with its chooser, a drop
// on a page, the clipboard; and the parts of them that need no window.
#include "reader/frmMain_entrypoints.h"

#include <QClipboard>
#include <QDropEvent>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMimeData>
#include <QUrl>

#include <cerrno>
#include <memory>
#include <random>

#include "core/cSHAREDSettings.h"
#include "core/cSharedLang.h"
#include "view/PageViewBox.h"
#include "engine/ReaderOptions.h"
#include "files/cSharedFileSubs.h"
#include "platform/AppPaths.h"
#include "platform/Cp1252.h"
#include "platform/FileSystem.h"
#include "platform/Guard.h"
#include "platform/HeldFiles.h"
#include "platform/OwnedFolders.h"
#include "platform/Removal.h"
#include "platform/Interaction.h"
#include "platform/RtError.h"
#include "platform/UnusableName.h"
#include "reader/BookLoader.h"
#include "reader/BookPattern.h"
#include "reader/StaleSaves.h"
#include "reader/clsRecentFiles.h"
#include "reader/frmMain.h"
#include "reader/frmPickFile.h"

namespace reader {

namespace {

// A list of local files; a dragged web address is none.
bool HasFileList(const QMimeData* data)
{
    return data && data->hasUrls() && !data->urls().isEmpty() && data->urls().first().isLocalFile();
}

} // namespace

DropRequest ReadDrop(const QMimeData* data)
{
    DropRequest request;
    if (!HasFileList(data))
        return request;
    const QUrl first = data->urls().first();
    cSharedFileSubs& files = cSharedFileSubs::Instance();
    const QString local = first.toLocalFile();
    const std::string path = cp1252::FromQString(local);
    // The extension of the file name, so that a dot in a folder name does not count.
    const std::string extension = cp1252::ToUpper(files.ExtOnly(files.FileOnly(path)));
    if (path.empty() || cp1252::FindNoCase(kBookPattern, extension) == 0) {
        request.kind = DropRequest::Refused;
        return request;
    }
    if (!rt::NameUsable(local)) {
        request.kind = DropRequest::Unusable;
        request.shownName = local;
        return request;
    }
    request.kind = DropRequest::Book;
    request.path = path;
    return request;
}

Qt::DropAction DragOverEffect(const QMimeData* data, Qt::DropActions proposed)
{
    return HasFileList(data) && (proposed & Qt::CopyAction) ? Qt::CopyAction : Qt::IgnoreAction;
}

ClipboardBookFile::ClipboardBookFile(const std::string& folder, const std::string& text)
{
    static std::mt19937 random{std::random_device{}()};
    std::uniform_int_distribution<int> number(0, 99999);
    cSharedFileSubs& files = cSharedFileSubs::Instance();
    files.MkMissingDir(folder);
    // A folder of ours, held from the moment it is made: should the reader
    // die meanwhile, the next tidy knows the folder and its file for ours.
    folder_ = rt::MakeOwnedFolder(rt::NativePath(folder), rt::FolderOwner{rt::DataFolder(), {}, {}}, hold_);
    if (folder_.empty()) rt::RaiseWriteFailure(errno);
    // Its name is of letters and digits alone: the code page spells it alike.
    const std::string base = files.AddSlashIfMissing(folder) + files.FileOnly(folder_) + "/temp_";
    path_ = base + std::to_string(number(random)) + ".html";
    auto made = std::make_unique<rt::HeldFile>(rt::NativePath(path_), rt::HeldFile::Naming::Exact, std::nothrow);
    int failure = made->fd() >= 0 ? 0 : made->error();
    if (failure == 0) {
        file_ = std::move(made);
        failure = rt::WriteWhole(file_->fd(), text);
    }
    if (failure != 0) {
        file_.reset();
        path_.clear();
        Remove();
        rt::RaiseWriteFailure(failure);
    }
}

ClipboardBookFile::~ClipboardBookFile() { Remove(); }

void ClipboardBookFile::Remove()
{
    // The held file removes its name as it goes; then the folder goes.
    file_.reset();
    hold_.Release();
    if (!folder_.empty()) rt::RemoveUnheldFolder(folder_);
    folder_.clear();
}

} // namespace reader

// ---- the reader window's entry points into the loader ----

namespace {

const char* const kModule = "frmMain";

} // namespace

// A load or a pagination under way refuses every entry point; nothing of the
// open book changes then.
bool frmMain::OpenEntryPointsBlocked() { return LoadingOrPaginating(); }

// Stores the open book's reading position (nothing when no book is open).
void frmMain::KeepOpenBookmark()
{
    // A current file whose load failed has no page of its own to keep.
    if (CurrentFile().empty() || !BookLoaded() || openBook.Numberpages() <= 0) return;
    storebookmark(CurrentFile(), PlaceReached());
    KeepShownPage();
}

// The Load command: the chooser with the history; an existing file it returns is opened.
// The dialog-open flag stands while the chooser does: what follows it (a
// message, the load) runs without it, as after a drop or any other way of
// opening a book, so a close taken meanwhile quits in order.
void frmMain::ChooseFile()
{
    if (DialogOpen() || OpenEntryPointsBlocked()) return;
    SetDialogOpen(true);
    bool ended = false;
    // A failure lowers the flag first; the chooser's own cancel ends the command,
    // a missing control forgets the open book, and the next step runs.
    auto step = [&](auto&& body) {
        if (ended) return;
        try {
            body();
        } catch (...) {
            const rt::RtError e = rt::ToRtError(std::current_exception());
            SetDialogOpen(false);
            switch (e.number()) {
            case rt::errControlMissing:
            case rt::errControlOutdated:
                SetCurrentFile("");
                break;
            case 3421:
                break;
            default:
                ended = true;
                break;
            }
        }
    };
    std::unique_ptr<frmPickFile> chooser;
    step([&] { RedShape(); });
    step([&] {
        chooser = std::make_unique<frmPickFile>(cSHAREDSettings::Instance(), clsRecentFiles::Instance(), state_.EbookPath, this);
        chooser->setWindowTitle("Choose a file to read");
        chooser->Filename(CurrentFile());
        rt::Interaction().ShowModal(*chooser);
    });
    step([&] {
        if (chooser && chooser->Cancelled) {
            chooser.reset();
            NoShape();
            ended = true;
        }
    });
    SetDialogOpen(false);
    step([&] {
        // A name typed or chosen that the code page cannot spell is said; the open book stays.
        const QString typed = chooser ? chooser->txtCurrentFile->text() : QString();
        if (!rt::NameUsable(typed)) {
            NoShape();
            rt::TellUnusableName(typed);
            return;
        }
        const std::string chosen = chooser ? chooser->Filename() : std::string();
        if (chosen.empty() || !cSharedFileSubs::Instance().FileExists(chosen)) {
            NoShape();
            // A path typed into the box that leads nowhere is said; the open book stays.
            if (!chosen.empty()) reader::TellBookMissing(chosen);
            return;
        }
        if (!CurrentFile().empty() && openBook.CurrentPage() != 0) KeepOpenBookmark();
        SetCurrentFile(chosen);
        LoadFile(CurrentFile());
    });
}

bool frmMain::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == frontAfter_ && event->type() == QEvent::Hide) {
        // The modal dialog the backdrop was shown under has gone (its window
        // unmapped before this event): the reader's turn for the front.
        frontAfter_->removeEventFilter(this);
        frontAfter_ = nullptr;
        if (BlankDesktopVisible()) PutInFrontOfBackdrop();
        return false;
    }
    const auto* box = dynamic_cast<PageBox*>(watched);
    if (!box) return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto* drag = static_cast<QDragMoveEvent*>(event);
        const Qt::DropAction effect = Page_OLEDragOver(box->Index(), drag->mimeData(), drag->possibleActions());
        drag->setDropAction(effect);
        if (effect == Qt::IgnoreAction) drag->ignore();
        else drag->accept();
        return true;
    }
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        drop->setDropAction(Qt::CopyAction);
        drop->accept();
        Page_OLEDragDrop(box->Index(), drop->mimeData());
        return true;
    }
    default:
        return QWidget::eventFilter(watched, event);
    }
}

Qt::DropAction frmMain::Page_OLEDragOver(int, const QMimeData* data, Qt::DropActions proposed)
{
    Qt::DropAction effect = Qt::IgnoreAction;
    if (Paginating()) return effect;
    rt::Guard("Page_OLEDragOver", kModule, [&] { effect = reader::DragOverEffect(data, proposed); });
    return effect;
}

// Only the first dropped file counts; a picture or another unknown kind is refused.
void frmMain::Page_OLEDragDrop(int, const QMimeData* data)
{
    if (OpenEntryPointsBlocked()) return;
    auto step = [](auto&& body) { rt::Guard("Page_OLEDragDrop", kModule, body); };
    reader::DropRequest request;
    step([&] { request = reader::ReadDrop(data); });
    if (request.kind == reader::DropRequest::Nothing) return;
    if (request.kind == reader::DropRequest::Refused) {
        step([&] {
            rt::Interaction().MsgBox(cSharedLang::Instance().GetTranslation("Cannot load that type of file"),
                                     rt::vbOKOnly, "");
        });
        return;
    }
    if (request.kind == reader::DropRequest::Unusable) {
        step([&] { rt::TellUnusableName(request.shownName); });
        return;
    }
    step([&] { KeepOpenBookmark(); });
    step([&] { SetCurrentFile(request.path); });
    step([&] { LoadFile(CurrentFile()); });
}

// The clipboard's text is read as an HTML book from a private file that is
// erased once loaded. The text has no file of its own to keep a bookmark
// under, so no book is current afterwards: neither the book read before nor
// the erased file receives its reading position. The dialog-open flag stands
// while the text is taken; the message and the load run without it, as after
// any other way of opening a book, so a close taken meanwhile quits in order.
void frmMain::mnuReadFromClipboard_Click()
{
    if (DialogOpen() || OpenEntryPointsBlocked()) return;
    SetDialogOpen(true);
    auto step = [&](auto&& body) {
        try {
            body();
        } catch (...) {
            SetDialogOpen(false);
            rt::RecordFailure(rt::ToRtError(std::current_exception()), "mnuReadFromClipboard_Click", kModule);
        }
    };
    std::string text;
    step([&] {
        const QClipboard* clipboard = QGuiApplication::clipboard();
        if (clipboard) text = cp1252::FromQString(clipboard->text());
    });
    // Nothing to read: no book is opened and no file enters the history.
    if (text.find_first_not_of(" \t\r\n") == std::string::npos) {
        SetDialogOpen(false);
        rt::Interaction().MsgBox(cSharedLang::Instance().GetTranslation("The clipboard holds no text."), rt::vbOKOnly,
                                 "");
        return;
    }
    std::unique_ptr<reader::ClipboardBookFile> file;
    step([&] { RedShape(); });
    step([&] { KeepOpenBookmark(); });
    step([&] { file = std::make_unique<reader::ClipboardBookFile>(Options().TempFolder, text); });
    SetDialogOpen(false);
    if (file) {
        step([&] { SetCurrentFile(""); });
        step([&] { LoadFile(file->path()); });
    } else {
        step([&] { NoShape(); });
    }
    step([&] { file.reset(); });
}
