#pragma once
// The rows of the catalogue browser's list: one per book of GutIndex.txt,
// with its title, its file name and its path on the mirror. The list view
// asks for the rows it shows, so tens of thousands of books cost no more
// on screen than a page of them.
//
// A catalogue line is "<path>, <title>": the path is the text before the
// first comma, the title the rest (further commas stay in it).
#include <QAbstractTableModel>

#include <string>
#include <string_view>
#include <vector>

namespace gutcat {

struct CatalogueRow {
    std::string title;    // trimmed of blanks
    std::string filename; // the path's last part
    std::string path;     // as in GutIndex.txt, beginning with "/"
    std::string key;      // the title in lower case, for sorting and searching
};

// The rows of a GutIndex.txt text, in file order. Lines whose path holds
// "gutindex" in any letter case, lines without a comma and empty lines give none.
std::vector<CatalogueRow> CatalogueRows(std::string_view text);

class GutCatalogueModel : public QAbstractTableModel {
public:
    explicit GutCatalogueModel(QObject* parent = nullptr);

    // Replaces the rows and sorts them once, ascending by title without regard
    // to letter case; equal titles keep their file order.
    void SetRows(std::vector<CatalogueRow> rows);
    void Clear();
    const CatalogueRow& Row(int row) const { return rows_[static_cast<size_t>(row)]; }
    int Count() const { return static_cast<int>(rows_.size()); }

    // The first row from `first` on (wrapping past the last row to row 0 when
    // wrap is set, ending before `first`) whose title holds lowered, which is
    // already in lower case; -1 when none does.
    int FindTitle(const std::string& lowered, int first, bool wrap) const;

    // Column captions ("Book", "Filename" until set).
    void SetCaptions(const QString& book, const QString& filename);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    std::vector<CatalogueRow> rows_;
    QString captions_[2] = {QStringLiteral("Book"), QStringLiteral("Filename")};
};

} // namespace gutcat
