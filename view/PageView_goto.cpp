// Go to page: the page navigator, then the chosen spread (or page) shown.
#include "view/PageView.h"
#include "engine/ReaderOptions.h"
#include "view/frmPageNav.h"
#include "engine/modSubs.h"
#include "platform/Guard.h"

void PageView::GotoPage()
{
    auto step = [](auto&& body) { rt::Guard(modSubs::ProcName("GotoPage", "sub gotopage"), "frmMain", body); };
    if (dialogOpen_ || book_.Numberpages() <= 0)
        return;
    // The navigator counts the pages laid out for the boxes as they are.
    step([&] { host_->RunPendingRelayout(); });
    RaisedFlag dialog(dialogOpen_);
    const bool single = book_.SinglePage();
    // The navigator speaks in the numbers printed on the pages. In one-page
    // mode the reader prints a page's own number; the stub reader prints the
    // number less one there too, as in the spread.
    const bool ownNumbers = single && !modSubs::OlderForm();
    int32_t p = 0;
    bool cancelled = true;
    {
        frmPageNav nav(this);
        step([&] {
            if (ownNumbers)
                nav.ChoosePage(book_.CurrentPage() + 1, book_.Numberpages() + 1);
            else
                nav.ChoosePage(book_.CurrentPage(), book_.Numberpages());
        });
        cancelled = nav.Cancelled;
        p = nav.SelectedPage;
    }
    if (cancelled)
        return;
    // The view draws the page or spread as the book notifies it.
    step([&] { book_.ShowSpreadFrom(book_.GotoTarget(p, single, ownNumbers)); });
}
