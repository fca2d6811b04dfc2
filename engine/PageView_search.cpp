// Word search: the term (the search label's caption), Find Next and Find
// Previous over the whole book text, ignoring letter case; matches on the
// pages shown are skipped in both directions.
#include "core/cSHAREDSubs.h"
#include "core/cSharedLang.h"
#include "engine/PageView.h"
#include "engine/ReaderOptions.h"
#include "engine/modSubs.h"
#include "platform/Cp1252.h"
#include "platform/Guard.h"
#include "platform/Interaction.h"
#include "platform/RtError.h"

namespace {

const char* kModule = "frmMain";

} // namespace

// Asks for a new term with the current one offered, stores it, shows it on the search label and
// redraws the shown pages so their highlighting follows.
void PageView::GetSearchTerm()
{
    auto step = [](auto&& body) { rt::Guard(modSubs::ProcName("GetSearchTerm", "sub getsearchterm"), kModule, body); };
    std::string answer;
    step([&] {
        answer = rt::Interaction().InputBox("Enter the word or words you want to search for", "Search Terms",
                                            SearchTerm);
    });
    // An empty answer keeps the old term and leaves the pages as they are.
    if (answer.empty())
        return;
    SearchTerm = answer;
    step([&] { host_->ShowSearchTerm(SearchTerm); });
    step([&] { RedrawShownPages(); });
}

void PageView::FindNext()
{
    rt::Guard(modSubs::ProcName("FindNext", "sub findnext"), kModule, [&] {
        if (modSubs::Trim(SearchTerm).empty())
            return;
        if (FindMatch(SearchTerm, true))
            RedrawShownPages();
    });
}

void PageView::FindPrev()
{
    auto step = [](auto&& body) { rt::Guard(modSubs::ProcName("FindPrev", "sub findprev"), kModule, body); };
    if (modSubs::Trim(SearchTerm).empty())
        return;
    step([&] { cSHAREDSubs::Instance().BusyMouse(); });
    step([&] {
        if (FindMatch(SearchTerm, false))
            RedrawShownPages();
    });
    step([&] { cSHAREDSubs::Instance().NormalMouse(); });
}

// Searches the upper-cased text page by page from the page next to the current one, in the chosen
// direction. It keeps the page reached in OpenBook.SearchPage and moves CurrentPage only on
// success. Any exception, such as a subscript error from StartOf for a page past the table, is
// reported as "not found". A match on the current page is stepped over.
bool PageView::FindMatch(const std::string& find, bool forward)
{
    cSHAREDSubs::Instance().BusyMouse();
    host_->RedShape();
    bool found = true;
    try {
        const PageTable& t = OpenBook.Pages;
        const int32_t current = OpenBook.CurrentPage;
        const std::string text = cp1252::ToUpper(OpenBook.BookText);
        const std::string term = cp1252::ToUpper(find);
        // page below is a reference to SearchPage, so each assignment to it moves the shared
        // search position.
        OpenBook.SearchPage = forward ? current + 1 : current - 1;
        for (;;) {
            int32_t& page = OpenBook.SearchPage;
            size_t pos = 0; // 1-based; 0 = none
            if (forward) {
                if (page > t.Numberpages) {
                    found = false;
                    break;
                }
                // Reallocate leaves unused starts at 0; the floor of 1 keeps the 0-based offset
                // below from going negative.
                const int32_t start = std::max<int32_t>(t.StartOf(page), 1);
                const size_t at = term.empty() ? std::string::npos : text.find(term, static_cast<size_t>(start - 1));
                pos = at == std::string::npos ? 0 : at + 1;
            } else {
                if (page <= 0) {
                    found = false;
                    break;
                }
                // The last match that ends at or before the page's start.
                const int64_t end = t.StartOf(page);
                // For example, a page starting at 10 with a 3-letter term gives 7. rfind then
                // accepts a match at 0-based index 7 at the latest, covering positions 8 to 10.
                const int64_t latest = end - static_cast<int64_t>(term.size());
                if (!term.empty() && latest >= 0) {
                    const size_t at = text.rfind(term, static_cast<size_t>(latest));
                    pos = at == std::string::npos ? 0 : at + 1;
                }
            }
            // A position with no match, or one Whichpage answers with -1 for, ends the search as
            // "not found".
            page = pos == 0 ? -1 : Whichpage(static_cast<int32_t>(pos));
            if (page == -1) {
                found = false;
                break;
            }
            // A match on the current page is skipped: the loop resumes one page further in the
            // same direction and searches again from that page's start.
            if (page != current)
                break;
            page += forward ? 1 : -1;
        }
    } catch (...) {
        // A failure ends the search as "not found".
        found = false;
    }
    if (found)
        OpenBook.CurrentPage = OpenBook.SearchPage;
    host_->NoShape();
    cSHAREDSubs::Instance().NormalMouse();
    if (!found)
        rt::Interaction().MsgBox(cSharedLang::Instance().GetTranslation("No more matches"), rt::vbOKOnly, "");
    return found;
}
