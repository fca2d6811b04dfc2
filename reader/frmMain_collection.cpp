// The reader's entry points into its book collection: the user's own book folder
// (the My Books window, made on first use and kept) and the Project Gutenberg
// browser (made at start-up and kept); each is shown modally and the book
// chosen there opened.
#include "collection/fSHAREDGut.h"
#include "collection/frmMyBooks.h"
#include "platform/Blanks.h"
#include "platform/Guard.h"
#include "platform/Interaction.h"
#include "reader/frmMain.h"

void frmMain::mnuMyBooks_Click()
{
    if (OpenEntryPointsBlocked())
        return;
    // A failing step ends the command; its failure is recorded.
    rt::Guard("mnuMyBooks_Click", "frmMain", [&] {
        if (!myBooks_)
            myBooks_ = std::make_unique<frmMyBooks>(this);
        SetDialogOpen(true);
        struct Closed {
            frmMain* window;
            ~Closed() { window->SetDialogOpen(false); }
        } closed{this};
        rt::Interaction().ShowModal(*myBooks_);
        const std::string chosen = rt::TrimBlanks(myBooks_->SelectedFile);
        if (chosen.empty())
            return;
        if (!CurrentFile().empty() && openBook.CurrentPage() != 0)
            KeepOpenBookmark();
        SetCurrentFile(myBooks_->SelectedFile);
        SetDialogOpen(false);
        LoadFile(CurrentFile());
    });
}

void frmMain::mnuGutenberg_Click()
{
    // Each step's failure is recorded and the next step runs.
    auto step = [](auto&& body) { rt::Guard("mnuGutenberg_Click", "frmMain", body); };
    std::string chosen;
    step([&] {
        if (!gut_)
            gut_ = std::make_unique<fSHAREDGut>(this);
        SetDialogOpen(true);
        struct Closed {
            frmMain* window;
            ~Closed() { window->SetDialogOpen(false); }
        } closed{this};
        rt::Interaction().ShowModal(*gut_);
        chosen = gut_->FileToLoad;
    });
    if (chosen.empty())
        return;
    step([&] {
        if (!CurrentFile().empty() && openBook.CurrentPage() != 0)
            KeepOpenBookmark();
        SetCurrentFile(chosen);
    });
    step([&] { LoadFile(CurrentFile()); });
}
