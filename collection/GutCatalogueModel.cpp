/*
 * Builds catalogue rows from GutIndex.txt text and serves them to a Qt view as a two-column table
 * model. CatalogueRows splits the text into lines and derives each row's fields; SetRows sorts by
 * the lowered title key and swaps the rows in inside a model reset so attached views reload.
 * FindTitle searches the same keys, and data and headerData answer the view's display requests
 * from the rows and captions.
 */
#include "collection/GutCatalogueModel.h"

#include <algorithm>

#include "platform/Blanks.h"
#include "platform/Cp1252.h"
#include "platform/FileSystem.h"
#include "platform/LineEnds.h"

namespace gutcat {

std::vector<CatalogueRow> CatalogueRows(std::string_view text)
{
    std::vector<CatalogueRow> rows;
    rt::LineEnds lineEnds(text);
    size_t pos = 0;
    while (pos < text.size()) {
        // From is taken to give the next line end at or after pos, npos meaning the line runs to
        // the text's end.
        size_t end = lineEnds.From(pos);
        if (end == std::string_view::npos)
            end = text.size();
        const std::string_view line = text.substr(pos, end - pos);
        pos = end;
        // A CR, an LF or a CR LF pair is stepped over as one end; an empty line then holds no
        // comma and gives no row.
        if (pos < text.size() && text[pos] == '\r')
            ++pos;
        if (pos < text.size() && text[pos] == '\n')
            ++pos;
        const size_t comma = line.find(',');
        if (comma == std::string_view::npos)
            continue; // the catalogue writes none; nothing to list
        const std::string path(line.substr(0, comma));
        // Example: "/GUTINDEX.ALL, Index" gives no row.
        if (cp1252::ToLower(path).find("gutindex") != std::string::npos)
            continue;
        CatalogueRow row;
        row.title = rt::TrimBlanks(line.substr(comma + 1));
        row.filename = rt::FileOnly(path);
        row.path = path;
        row.key = cp1252::ToLower(row.title);
        rows.push_back(std::move(row));
    }
    return rows;
}

GutCatalogueModel::GutCatalogueModel(QObject* parent) : QAbstractTableModel(parent) {}

void GutCatalogueModel::SetRows(std::vector<CatalogueRow> rows)
{
    // Filled unsorted, sorted once.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const CatalogueRow& a, const CatalogueRow& b) { return a.key < b.key; });
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
}

void GutCatalogueModel::Clear() { SetRows({}); }

int GutCatalogueModel::FindTitle(const std::string& lowered, int first, bool wrap) const
{
    const int count = Count();
    if (count == 0)
        return -1;
    // Example with 10 rows: first 7 with wrap searches rows 7, 8, 9, then 0 to 6; without wrap
    // only 7 to 9. A first of 10 with wrap starts at row 0.
    first = std::clamp(first, 0, count);
    const int steps = wrap ? count : count - first;
    for (int i = 0; i < steps; ++i) {
        const int row = (first + i) % count;
        if (rows_[static_cast<size_t>(row)].key.find(lowered) != std::string::npos)
            return row;
    }
    return -1;
}

void GutCatalogueModel::SetCaptions(const QString& book, const QString& filename)
{
    captions_[0] = book;
    captions_[1] = filename;
    // Both sections are reported, so views redraw the new captions.
    emit headerDataChanged(Qt::Horizontal, 0, 1);
}

int GutCatalogueModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : Count(); }

int GutCatalogueModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 2; }

QVariant GutCatalogueModel::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= Count())
        return {};
    const CatalogueRow& row = Row(index.row());
    // Column 0 gives the title and column 1 the file name; only the display role gives text.
    return cp1252::ToQString(index.column() == 0 ? row.title : row.filename);
}

QVariant GutCatalogueModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section > 1)
        return QAbstractTableModel::headerData(section, orientation, role);
    return captions_[section];
}

} // namespace gutcat
