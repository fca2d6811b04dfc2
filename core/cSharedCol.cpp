/*
 * Holds the non-template members of cSharedCol: the shared instance, its text helper made on first
 * use, the failure logging the templates call, and the array-to-collection copy.
 */
#include "core/cSharedCol.h"

#include "core/cSharedLogging.h"

namespace shared_col_detail {

void RecordTight(const rt::RtError& e, const char* procedure)
{
    // A failure while logging is swallowed, so recording never throws from a caller's handler.
    try {
        cSharedLogging::Instance().AddAction(e.description() + "(" + std::to_string(e.number()) + ")",
                                             procedure, "cSHAREDCol");
    } catch (...) {
    }
}

} // namespace shared_col_detail

cSharedCol& cSharedCol::Instance()
{
    static cSharedCol instance;
    return instance;
}

cSharedText& cSharedCol::Text()
{
    if (!text_) text_ = std::make_unique<cSharedText>();
    return *text_;
}

bool cSharedCol::CopyStringArray1BasedToCollection(const std::vector<std::string>& sArr,
                                                   rt::ColRef<std::string>& sCol)
{
    const char* proc = "CopyStringArray1BasedToCollection";
    EmptyCollection(sCol);
    // An empty vector has no bounds, so it is logged as a subscript error; a one-element vector
    // (upper bound 0) returns false without a log.
    if (sArr.empty()) { // an array without bounds
        shared_col_detail::RecordTight(rt::RtError(rt::errSubscript), proc);
        return false;
    }
    const size_t upper = sArr.size() - 1;
    if (upper == 0) return false;
    for (size_t i = 1; i <= upper; ++i) {
        try {
            // Each text is its own key, so a repeat such as "a" then "A" throws, is logged and is
            // left out, and the loop goes on.
            sCol->Add(sArr[i], sArr[i]);
        } catch (...) {
            shared_col_detail::RecordTight(rt::ToRtError(std::current_exception()), proc);
        }
    }
    return true;
}
