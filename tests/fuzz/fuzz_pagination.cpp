// A text's pagination shared out over worker threads makes the pages, the
// text and the progress that one thread makes, whatever the text: the first
// four bytes choose the line width, the lines a page, the pieces' length and
// the helpers; the rest is the book text.
#include <string>
#include <vector>

#include "FuzzCommon.h"
#include "engine/clsReindex.h"
#include "platform/SurfaceRecording.h"

namespace {

const clsFontMetrics& Tables()
{
    static const clsFontMetrics tables = [] {
        SurfaceRecording surface;
        clsFontMetrics fm;
        fm.MakeArrays(surface, "Fuzz", 10);
        return fm;
    }();
    return tables;
}

struct Outcome : clsReindex::Events {
    std::string text;
    PageTable table;
    std::vector<int32_t> events; // -1 finished, -2 - loc passed, count
    void PassedPage(int32_t loc) override { events.push_back(-2 - loc); }
    void FinishedReindex() override { events.push_back(-1); }
    void CurrentPage(int32_t count) override { events.push_back(count); }
};

void Paginate(Outcome& o, const std::string& text, clsReindex::Spread spread, double lineWidth, int lines,
              int32_t loc)
{
    clsReindex engine;
    engine.SetWidthTables(Tables());
    engine.SetSpread(spread);
    engine.SetEvents(&o);
    o.text = text;
    engine.NewReindexFile(o.text, true, o.table, true, loc, lineWidth, lines, 240);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 4)
        return 0;
    const double lineWidth = 200 + data[0] * 20;
    const int lines = 1 + data[1] % 40;
    const clsReindex::Spread spread{16 + static_cast<size_t>(data[2]) * 4, 1 + data[3] % 4u};
    const std::string text = fuzz::AsString(data + 4, size - 4);
    const int32_t loc = static_cast<int32_t>(text.size() / 2);
    Outcome alone;
    Outcome shared;
    Paginate(alone, text, clsReindex::Spread{}, lineWidth, lines, loc);
    Paginate(shared, text, spread, lineWidth, lines, loc);
    fuzz::Check(shared.text == alone.text, "the shared run changed the text otherwise");
    fuzz::Check(shared.table.Numberpages == alone.table.Numberpages, "the shared run made another page count");
    fuzz::Check(shared.table.PageIndex == alone.table.PageIndex, "the shared run's pages start elsewhere");
    fuzz::Check(shared.table.BoldIndex == alone.table.BoldIndex && shared.table.ItalicIndex == alone.table.ItalicIndex &&
                    shared.table.UnderlineIndex == alone.table.UnderlineIndex,
                "the shared run's pages open other styles");
    fuzz::Check(shared.events == alone.events, "the shared run told its progress otherwise");
    return 0;
}
