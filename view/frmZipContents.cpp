#include "view/frmZipContents.h"

#include <algorithm>
#include <unordered_map>

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QTreeWidget>

#include "core/cSharedLang.h"
#include "core/cSharedLang_forms.h"
#include "files/cSharedFileSubs.h"
#include "formats/BookExtensions.h"
#include "platform/Clock.h"
#include "platform/Cp1252.h"

namespace {

int Px(int twips) { return twips / 15; }

constexpr int kTagRole = Qt::UserRole;
// The row's member: its position in the list filled, 0 for a grey row.
constexpr int kIndexRole = Qt::UserRole + 1;

} // namespace

frmZipContents::frmZipContents(QWidget* parent) : QDialog(parent)
{
    setObjectName("frmZipContents");
    setWindowTitle("Zip file contents");
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(Px(5448), Px(4512));

    ListView1 = new QTreeWidget(this);
    ListView1->setObjectName("ListView1");
    ListView1->setGeometry(Px(180), Px(180), Px(5100), Px(3570));
    ListView1->setColumnCount(1);
    ListView1->setHeaderLabels({"Filename"});
    ListView1->setRootIsDecorated(false);
    // Every row is one line of text: the view need not measure each one.
    ListView1->setUniformRowHeights(true);

    cmdOk = new QPushButton("OK", this);
    cmdOk->setObjectName("cmdOk");
    cmdOk->setGeometry(Px(4368), Px(3915), Px(870), Px(465));
    cmdCancel = new QPushButton("Cancel", this);
    cmdCancel->setObjectName("cmdCancel");
    cmdCancel->setGeometry(Px(192), Px(3915), Px(870), Px(465));
    Label1 = new QLabel("Files in grey cannot be opened in Quirelle", this);
    Label1->setObjectName("Label1");
    Label1->setAlignment(Qt::AlignCenter);
    // The note takes the whole space between the two buttons, so that no
    // letter of it is cut where the font is wider than the window was drawn for.
    const int noteLeft = cmdCancel->geometry().right() + 1 + Px(60);
    const int noteRight = cmdOk->geometry().left() - Px(60);
    Label1->setGeometry(noteLeft, Px(4032), noteRight - noteLeft, Px(252));

    connect(ListView1, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* item, int) { ListView1_ItemClick(item); });
    connect(ListView1, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item, int) {
        ListView1_ItemClick(item);
        ListView1_DblClick();
    });
    connect(cmdOk, &QPushButton::clicked, this, &frmZipContents::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmZipContents::cmdCancel_Click);
    Form_Load();
}

void frmZipContents::Form_Load()
{
    // The reader window's icon, when the picker has one as its owner.
    setWindowIcon(parentWidget() ? parentWidget()->windowIcon() : QApplication::windowIcon());
    lang::TranslateForm(cSharedLang::Instance(), this);
}

void frmZipContents::FillList(const std::string& BasePath, const rt::Collection<std::string>& Files)
{
    ListView1->clear();
    cSharedFileSubs& files = cSharedFileSubs::Instance();
    const QColor ink = ListView1->palette().color(QPalette::Text);
    const QColor grey(128, 128, 128);
    // The rows go into the list in one insertion: one at a time, each would
    // have the view take note of it.
    QList<QTreeWidgetItem*> rows;
    rows.reserve(static_cast<qsizetype>(std::min(Files.Count(), kMostRows)) + 1);
    // A file name that two listed members share is shown with the folders
    // the archive keeps it in, so each row tells which member it opens.
    std::unordered_map<std::string, int> sharing;
    long listed = 0;
    for (const std::string& name : Files) {
        if (++listed > kMostRows)
            break;
        ++sharing[cp1252::ToUpper(files.FileOnly(name))];
    }
    long index = 0;
    for (const std::string& name : Files) {
        ++index;
        if (rows.size() == kMostRows)
            break;
        auto* row = new QTreeWidgetItem;
        const std::string shown = files.FileOnly(name);
        row->setText(0, cp1252::ToQString(sharing[cp1252::ToUpper(shown)] > 1 ? name : shown));
        // Any fragment of the list counts, as the extension is looked for in the whole text.
        const bool book = cp1252::FindNoCase(bookloaders::BookPattern(), files.ExtOnly(name)) != 0;
        row->setData(0, kTagRole, cp1252::ToQString(book ? BasePath + "/" + name : std::string()));
        row->setData(0, kIndexRole, QVariant::fromValue<qlonglong>(book ? index : 0));
        row->setForeground(0, book ? ink : grey);
        rows.push_back(row);
    }
    if (const long left = Files.Count() - kMostRows; left > 0) {
        // The note is a grey row: choosing it chooses nothing.
        cSharedLang& lang = cSharedLang::Instance();
        const std::string note = std::to_string(left) + " " +
                                 lang.GetTranslation(left == 1 ? "more file in this archive is not listed."
                                                               : "more files in this archive are not listed.");
        auto* row = new QTreeWidgetItem;
        row->setText(0, cp1252::ToQString(note));
        row->setData(0, kTagRole, QString());
        row->setData(0, kIndexRole, QVariant::fromValue<qlonglong>(0));
        row->setForeground(0, grey);
        rows.push_back(row);
    }
    ListView1->addTopLevelItems(rows);
    if (ListView1->topLevelItemCount() > 0)
        Choose(*ListView1->topLevelItem(0));
}

void frmZipContents::Choose(const QTreeWidgetItem& row)
{
    SelectedFile = cp1252::FromQString(row.data(0, kTagRole).toString());
    SelectedIndex = static_cast<long>(row.data(0, kIndexRole).toLongLong());
}

void frmZipContents::ListView1_ItemClick(QTreeWidgetItem* Item)
{
    if (Item)
        Choose(*Item);
}

void frmZipContents::ListView1_DblClick() { HideAndPump(); }

void frmZipContents::cmdOK_Click() { HideAndPump(); }

void frmZipContents::cmdCancel_Click()
{
    SelectedFile.clear();
    SelectedIndex = 0;
    HideAndPump();
}

void frmZipContents::reject()
{
    // QDialog's own reject only hides: the first row, chosen from the start,
    // would stay the choice. Here it is Cancel's: no choice, the window
    // hidden and the pending messages run.
    SelectedFile.clear();
    SelectedIndex = 0;
    QDialog::reject();
    rt::Pump().ProcessEvents();
}

void frmZipContents::HideAndPump()
{
    hide();
    rt::Pump().ProcessEvents();
}
