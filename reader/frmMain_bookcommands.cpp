// The book commands of the right-click menu: export, open folder, delete and
// copy page. None of them runs while a book loads or paginates: the book
// text, its page table and its file are still changing then.
#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>

#include <memory>
#include <optional>

#include "core/cSharedLang.h"
#include "core/cSharedLogging.h"
#include "files/cSharedFileSel.h"
#include "files/cSharedFileSubs.h"
#include "platform/Cp1252.h"
#include "platform/FileSystem.h"
#include "platform/Guard.h"
#include "platform/Interaction.h"
#include "reader/BookCommands.h"
#include "reader/KeptReadingPage.h"
#include "reader/frmMain.h"

namespace {

const char* const kModule = "frmMain";

} // namespace

// Export: the book text as tagged text, into a file the user names. The file
// is written whole beside its final name and renamed into place, so a failed
// write leaves an earlier file of that name as it was; the failure is logged
// and shown. The dialog-open flag stands while the file dialog does; the
// message after it is told without it, so a close taken behind the message
// quits in order.
void frmMain::mnuSave_Click()
{
    if (!BookLoaded() || LoadingOrPaginating() || DialogOpen())
        return;
    auto step = [](auto&& body) { return rt::Guard("SaveText", kModule, body); };
    std::string text = BookText();
    cSharedFileSubs& fs = cSharedFileSubs::Instance();
    auto selection = std::make_unique<cSharedFileSel>();
    {
        const RaisedFlag dialogOpen = view->RaiseDialogOpen();
        step([&] { selection->Filepattern("*.TXT"); });
        step([&] { selection->DefaultPath(fs.PathOnly(CurrentFile())); });
        // The proposed name comes from the file name alone, never from a dotted folder above it.
        step([&] {
            selection->GetOutputFile("Enter a filename", fs.FileWithoutExt(fs.FileOnly(CurrentFile())) + ".qrtxt", 0);
        });
    }
    if (selection->Cancelled)
        return;
    std::string target;
    const bool written = step([&] {
        target = fs.AddSlashIfMissing(selection->SelectedPath) + selection->OutputFile;
        // The file the user named in the dialog, and no other, may be replaced.
        rt::ReplaceWholeFile(target, reader::ExportedText(std::move(text)),
                             rt::ReplaceReason::UserNamedTarget(selection->NamedFile().value()));
    });
    // The user chose a file and expects it there: say so when it is not.
    if (!written && !target.empty())
        rt::Interaction().MsgBox("The book could not be exported to " + target + ".", rt::vbExclamation, "Export");
}

// Open Folder: the folder of the open book (the current folder without one)
// in the desktop's file manager.
void frmMain::mnuOpenFolder_Click()
{
    if (LoadingOrPaginating())
        return;
    rt::Guard("mnuOpenFolder_Click", kModule, [&] {
        cSharedFileSubs& fs = cSharedFileSubs::Instance();
        fs.RunFile(fs.PathOnly(CurrentFile()), "");
    });
}

// Delete: asks, then puts the open book's file (an archive's book: the
// archive) into the desktop's trash, or deletes it where there is no trash,
// and closes the book onto the welcome page. The book's text stays for Print
// and Create ebook; its pages are no longer shown or turned.
void frmMain::mnuErasefile_Click()
{
    if (DialogOpen() || LoadingOrPaginating())
        return;
    const RaisedFlag dialogOpen = view->RaiseDialogOpen();
    if (CurrentFile().empty())
        return;
    const char* const procedure = "mnuEraseFile_Click";
    auto step = [&](auto&& body) { rt::Guard(procedure, kModule, body); };
    bool erase = false;
    step([&] {
        cSharedLang& lang = cSharedLang::Instance();
        const std::string question = lang.GetTranslation("Do you really want to erase") + " " + CurrentFile() + " " +
                                     lang.GetTranslation("from your hard disk?");
        erase = rt::Interaction().MsgBox(question, rt::vbYesNo, "") == rt::vbYes;
    });
    if (!erase)
        return;
    step([&] {
        const std::string file = CurrentFile();
        const bool trashed = reader::DiscardFile(file);
        reader::ForgetReadingPage(file);
        cSharedLogging::Instance().AddAction((trashed ? "Moved to the trash: " : "Deleted: ") + file, procedure,
                                             kModule);
    });
    step([&] { SetCurrentFile(""); });
    step([&] { SetCaption("Quirelle"); });
    step([&] { HideCover(); });
    // The page view shows the welcome page as the book closes.
    step([&] { CloseBook(); });
    step([&] { lblPageNum->setText(""); });
}

// Copy page: the plain text of the right-clicked page onto the clipboard.
void frmMain::mnuCopyPage_Click()
{
    if (LoadingOrPaginating())
        return;
    auto step = [](auto&& body) { rt::Guard("mnuCopyPage_Click", kModule, body); };
    const OpenBook& book = openBook;
    const int32_t page = book.ShownSpread().PageInBox(book.ContextPageBox());
    // A slice the page table cannot give leaves the clipboard empty.
    std::optional<std::string> text = std::string();
    step([&] { text = reader::CopiedPageText(book.BookText(), book.Pages(), page); });
    if (!text)
        return;
    QClipboard* clipboard = QGuiApplication::clipboard();
    step([&] { clipboard->clear(); });
    step([&] { clipboard->setText(cp1252::ToQString(*text)); });
}
