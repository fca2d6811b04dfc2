// The settings dialog's entry points in the window: "Settings" on the control
// bar and "Page Setup" in the right-click menu open a fresh dialog on the open
// book's borders, spacing, paper (its colours, the highlight's and the page
// numbers' among them) and backdrop. The backdrop is applied again whichever
// way it closed, and the book takes the paper, the borders and the backdrop
// OK chose (the page view puts the pages on a new paper, once, as the book
// notifies it; the settings file takes them from the book as the reader
// saves its settings): as OK closes the dialog, before it hides, so the window
// shows the new look from its first frame after it; after a cancel once it
// has gone. The book is paginated again, once the dialog has gone, only when
// OK changed a border or the spacing.
#include "reader/frmMain.h"

#include <QFile>
#include <QImage>
#include <QScopeGuard>

#include <memory>
#include <optional>
#include <utility>

#include "engine/ReaderOptions.h"
#include "engine/modSubs.h"
#include "platform/AppPaths.h"
#include "platform/Guard.h"
#include "platform/Interaction.h"
#include "reader/frmSettings.h"

namespace {

const char* kModule = "frmMain";

// The stub reader's thumbnails: its paper sheets beside the program.
QImage PaperSheet(int i)
{
    const std::string path = rt::ProgramFolder() + "/Paper" + std::to_string(i + 1) + ".jpg";
    return QImage(QString::fromStdString(rt::NativePath(path)));
}

} // namespace

void frmMain::ShowSettings()
{
    // Not while a book loads or paginates, nor inside another of the window's dialogs.
    if (DialogOpen() || OpenEntryPointsBlocked()) return;
    const bool older = modSubs::OlderForm();
    const char* proc = modSubs::ProcName("ShowSettings", "sub showsettings");
    auto step = [proc](auto&& body) { rt::Guard(proc, kModule, body); };
    OpenBook& book = openBook;

    std::unique_ptr<frmSettings> dialog;
    step([&] {
        dialog = std::make_unique<frmSettings>(state_.DefaultPaperColour, state_.DefaultInkColour, this);
    });
    if (!dialog) return;
    step([&] {
        dialog->LeftBorder = static_cast<float>(book.LeftBorder());
        dialog->RightBorder = static_cast<float>(book.RightBorder());
        dialog->TopBorder = static_cast<float>(book.TopBorder());
        dialog->BottomBorder = static_cast<float>(book.BottomBorder());
        dialog->SentenceSpacingPercent = book.SentenceSpacingPercent();
        dialog->Paper = book.Paper();
        dialog->BlankDesktop = book.BlankDesktopChosen();
        dialog->LeavesSpaceForText = [this](double left, double right, double top, double bottom, double spacing) {
            return view->LeavesSpaceForText(left, right, top, bottom, spacing);
        };
    });
    step([&] { dialog->Form_Load(); });
    for (int i = 0; i < 4; ++i)
        step([&] { dialog->SetThumbnail(i, older ? PaperSheet(i) : view->Tile(i)); });
    step([&] { dialog->DisplaySample(); });

    const bool loaded = BookLoaded() && book.Numberpages() > 0;
    bool applied = false;
    bool paginate = false;
    // The look the dialog closed with goes on the book once: from OK before
    // the dialog hides, so the window's first frame after it shows the new
    // look; after a cancel or the close box once the dialog has gone.
    auto applyLook = [&] {
        if (std::exchange(applied, true)) return;
        paginate = loaded && (dialog->ChangedBorder || (!older && dialog->ChangedSpacing));
        // The page view paints nothing while the look goes on (its drawing
        // lets messages run): its first paint after shows the new look whole.
        view->setUpdatesEnabled(false);
        const auto painted = qScopeGuard([this] { view->setUpdatesEnabled(true); });
        // The pagination that follows a new border draws the book's own
        // pages on the new paper; until then the page view leaves them to it.
        std::optional<OpenBook::BusySpan> held;
        if (paginate) held.emplace(book);
        // The page view puts the pages on the paper chosen and fits the
        // geometry to the borders and spacing chosen, as the book notifies it.
        step([&] { book.SetPaper(dialog->Paper); });
        if (!older) {
            step([&] {
                // The page view shows or hides the backdrop (on the paper
                // chosen) as its option changes; an option left as it was is
                // applied again, over the H key's.
                const bool shown = book.BlankDesktop();
                book.ChooseBlankDesktop(dialog->BlankDesktop);
                if (book.BlankDesktop() == shown) view->ShowOrHideBackdrop();
            });
        }
        if (!dialog->bCancel) {
            state_.LookChosen = true;
            step([&] {
                book.SetBorders(dialog->LeftBorder, dialog->RightBorder, dialog->TopBorder, dialog->BottomBorder);
                if (!older) book.SetSentenceSpacingPercent(dialog->SentenceSpacingPercent);
            });
        }
        // The layout for the new borders emptied the boxes: the passage shown
        // is drawn at once in the new look, laid out afresh from its text (or,
        // where it cannot be, the pages shown drawn again), so that no frame
        // shows a page without its text before the pagination has drawn its own.
        if (paginate)
            step([&] {
                if (!view->ShowPassage()) view->RedrawShownPages();
            });
    };
    dialog->Chosen = applyLook;
    step([&] {
        SetDialogOpen(true);
        rt::Interaction().ShowModal(*dialog);
    });
    SetDialogOpen(false);
    applyLook();

    if (!BookLoaded() || book.Numberpages() <= 0) {
        step([&] { ShowWelcomePage(); });
    } else if (paginate) {
        // From the first page shown, so the reader stays at the same text.
        step([&] { book.StoreRelayoutBookmark(); });
        step([&] { ReindexFile(false); });
    }
    dialog.reset();
}
