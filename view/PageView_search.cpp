// Word search: the term (the search label's caption), Find Next and Find
// Previous over the whole book text, ignoring letter case; matches on the
// pages shown are skipped in both directions. The page found and the shown
// pages under a new term are drawn as the book notifies it.
#include "core/cSHAREDSubs.h"
#include "core/cSharedLang.h"
#include "view/PageView.h"
#include "engine/ReaderOptions.h"
#include "engine/modSubs.h"
#include "platform/Cp1252.h"
#include "platform/Guard.h"
#include "platform/Interaction.h"
#include "platform/RtError.h"

namespace {

const char* kModule = "frmMain";

} // namespace

void PageView::GetSearchTerm()
{
    auto step = [](auto&& body) { rt::Guard(modSubs::ProcName("GetSearchTerm", "sub getsearchterm"), kModule, body); };
    std::string answer;
    step([&] {
        answer = rt::Interaction().InputBox("Enter the word or words you want to search for", "Search Terms",
                                            book_.SearchTerm());
    });
    if (answer.empty())
        return;
    // The shown pages are drawn again with the term, from pages laid out
    // for the boxes as they are.
    step([&] { host_->RunPendingRelayout(); });
    step([&] { book_.SetSearchTerm(answer); });
}

void PageView::FindNext()
{
    rt::Guard(modSubs::ProcName("FindNext", "sub findnext"), kModule, [&] {
        if (modSubs::Trim(book_.SearchTerm()).empty())
            return;
        FindMatch(book_.SearchTerm(), true);
    });
}

void PageView::FindPrev()
{
    auto step = [](auto&& body) { rt::Guard(modSubs::ProcName("FindPrev", "sub findprev"), kModule, body); };
    if (modSubs::Trim(book_.SearchTerm()).empty())
        return;
    step([&] { cSHAREDSubs::Instance().BusyMouse(); });
    step([&] { FindMatch(book_.SearchTerm(), false); });
    step([&] { cSHAREDSubs::Instance().NormalMouse(); });
}

bool PageView::FindMatch(const std::string& find, bool forward)
{
    // The match is looked for on pages laid out for the boxes as they are.
    host_->RunPendingRelayout();
    cSHAREDSubs::Instance().BusyMouse();
    book_.ShowLamp(BookLamp::Red);
    const bool found = book_.FindMatch(find, forward);
    book_.ShowLamp(BookLamp::Grey);
    cSHAREDSubs::Instance().NormalMouse();
    if (!found)
        rt::Interaction().MsgBox(cSharedLang::Instance().GetTranslation("No more matches"), rt::vbOKOnly, "");
    return found;
}
