/*
 * Writes a ShownPages record as one byte string and reads it back. The record holds the magic,
 * Source and Layout, a side count, and then each side's page number, style bits and text. Numbers
 * are four bytes, lowest first, and a field is its length followed by its bytes. Reading goes
 * through a cursor that refuses any read past the end, so a record that is cut short, overlong or
 * padded gives nullopt, never part of a record.
 */
#include "engine/ShownPages.h"

namespace {

constexpr std::string_view kMagic = ShownPages::kMagic;
// A page's text is a few thousand bytes; anything far larger is no record of ours.
constexpr uint32_t kMaxField = 4u << 20;

void PutNumber(std::string& out, uint32_t v)
{
    // Lowest byte first: 258 is written as 02 01 00 00.
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

void PutField(std::string& out, const std::string& field)
{
    PutNumber(out, static_cast<uint32_t>(field.size()));
    out += field;
}

class Reader {
public:
    explicit Reader(const std::string& bytes) : bytes_(bytes) {}
    bool Number(uint32_t& v)
    {
        // at_ only advances after a check like this one, so it never passes the end and the
        // subtraction cannot wrap.
        if (bytes_.size() - at_ < 4)
            return false;
        v = 0;
        for (int i = 0; i < 4; ++i)
            v |= static_cast<uint32_t>(static_cast<unsigned char>(bytes_[at_ + i])) << (8 * i);
        at_ += 4;
        return true;
    }
    bool Field(std::string& field)
    {
        uint32_t n = 0;
        // The length is checked against the cap and against the bytes left before anything is
        // copied, so a damaged length allocates nothing.
        if (!Number(n) || n > kMaxField || bytes_.size() - at_ < n)
            return false;
        field.assign(bytes_, at_, n);
        at_ += n;
        return true;
    }
    bool Skip(size_t n)
    {
        if (bytes_.size() - at_ < n)
            return false;
        at_ += n;
        return true;
    }
    bool AtEnd() const { return at_ == bytes_.size(); }

private:
    const std::string& bytes_;
    size_t at_ = 0;
};

} // namespace

std::string ShownPages::ToBytes() const
{
    std::string out(kMagic);
    PutField(out, Source);
    PutField(out, Layout);
    PutNumber(out, static_cast<uint32_t>(Sides.size()));
    for (const Side& s : Sides) {
        PutNumber(out, static_cast<uint32_t>(s.Page));
        // Styles as bits: bold 1, italic 2, underline 4, goes-on 8. Bold and underlined is 5.
        PutNumber(out, (s.Bold ? 1u : 0u) | (s.Italic ? 2u : 0u) | (s.Underline ? 4u : 0u) | (s.GoesOn ? 8u : 0u));
        PutField(out, s.Text);
    }
    return out;
}

std::optional<ShownPages> ShownPages::FromBytes(const std::string& bytes)
{
    if (!std::string_view(bytes).starts_with(kMagic))
        return std::nullopt;
    Reader r(bytes);
    r.Skip(kMagic.size());
    ShownPages pages;
    uint32_t count = 0;
    if (!r.Field(pages.Source) || !r.Field(pages.Layout) || !r.Number(count) || count < 1 || count > 2)
        return std::nullopt;
    for (uint32_t i = 0; i < count; ++i) {
        Side s;
        uint32_t page = 0;
        uint32_t styles = 0;
        // A page above 0x7FFFFFFF would turn negative as an int32_t, and styles above 15 hold bits
        // that no flag reads.
        if (!r.Number(page) || page > 0x7FFFFFFF || !r.Number(styles) || styles > 15 || !r.Field(s.Text))
            return std::nullopt;
        s.Page = static_cast<int32_t>(page);
        s.Bold = (styles & 1) != 0;
        s.Italic = (styles & 2) != 0;
        s.Underline = (styles & 4) != 0;
        s.GoesOn = (styles & 8) != 0;
        pages.Sides.push_back(std::move(s));
    }
    // Bytes left after the last side mean the record is not whole.
    if (!r.AtEnd())
        return std::nullopt;
    return pages;
}
