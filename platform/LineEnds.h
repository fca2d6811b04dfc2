#pragma once
// The line ends of a text (a CR or an LF), found from its start on.
#include <algorithm>
#include <string_view>

namespace rt {

// From(pos) is the first CR or LF at or after pos, npos when there is none,
// as find_first_of("\r\n", pos) gives it, for positions that never go back.
// That search calls the C library once for every byte it passes; this keeps
// the next CR and the next LF, each search going on from where it stopped.
class LineEnds {
public:
    explicit LineEnds(std::string_view text, size_t from = 0)
        : text_(text), cr_(text.find('\r', from)), lf_(text.find('\n', from))
    {
    }

    size_t From(size_t pos)
    {
        if (cr_ < pos)
            cr_ = text_.find('\r', pos);
        if (lf_ < pos)
            lf_ = text_.find('\n', pos);
        return std::min(cr_, lf_);
    }

private:
    std::string_view text_;
    size_t cr_;
    size_t lf_;
};

} // namespace rt
