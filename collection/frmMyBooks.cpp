/*
 * Runs the "My Books" window: it lays out the controls, scans the book root into a folder tree,
 * lists the book files of the chosen node and previews the chosen file a moment later. Each path
 * is kept in an item's kTagRole, and a tree node's or archive member's relative key in kKeyRole.
 * The lines from a click to the preview are ListFolderFiles or ListFiles_ItemClick, then the
 * single-shot timer, then ShowPreview, which fills the name editor and then shows either the text
 * or the archive members. Read and Exit only hide the window and leave SelectedFile for the
 * caller.
 */
#include "collection/frmMyBooks.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QFrame>
#include <QHeaderView>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QMenu>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QTextEdit>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>
#include <map>

#include "core/cSHAREDSettings.h"
#include "core/cSHAREDSubs.h"
#include "core/cSharedLang.h"
#include "core/cSharedLang_forms.h"
#include "core/cSharedText.h"
#include "files/cSharedFileSubs.h"
#include "formats/BookExtensions.h"
#include "formats/cSHAREDUnzip2.h"
#include "formats/cSharedHTML.h"
#include "formats/mSHAREDUnrar.h"
#include "online/cSharedWWW.h"
#include "platform/AppPaths.h"
#include "platform/Archive.h"
#include "platform/Clock.h"
#include "platform/Collection.h"
#include "platform/Cp1252.h"
#include "platform/FileSystem.h"
#include "platform/Interaction.h"
#include "platform/RtfReader.h"
#include "platform/UnusableName.h"
#include "platform/Variant.h"

namespace {

// Tag of the "Unsorted Books" node; ListFolderFiles maps it to the root folder itself, so the
// root's own files are listed.
const char* const kUnsorted = "*UNSORTED*";
constexpr int kTagRole = Qt::UserRole;
constexpr int kKeyRole = Qt::UserRole + 1;

// Positions are given in twips at 15 per pixel, with integer division: 8316 becomes 554 and 7128
// becomes 475.
int Px(int twips) { return twips / 15; }

QString Q(const std::string& s) { return cp1252::ToQString(s); }
std::string S(const QString& s) { return cp1252::FromQString(s); }

// Every step of a scan or a preview may fail without stopping the next one,
// and nothing is reported.
template <class F>
void Quietly(F&& step)
{
    // The failure is swallowed, so a scan goes on with the next folder and a preview goes on with
    // the next step.
    try {
        step();
    } catch (...) {
    }
}

bool EndsWithSeparator(const std::string& s) { return !s.empty() && (s.back() == '/' || s.back() == '\\'); }

// Returns the lowercase text after the file name's last dot, or "" when there is no dot:
// "Book.TXT" gives "txt" and "a.tar.gz" gives "gz".
std::string LowerExtension(const std::string& path)
{
    const std::string name = rt::FileOnly(path);
    const size_t dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : cp1252::ToLower(name.substr(dot + 1));
}

// No empty lines: every run of line ends becomes one, whether the text ends
// its lines with CR, CR LF or LF.
std::string WithoutEmptyLines(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    // Trace: "a\r\n\r\nb" keeps the first "\r\n", skips the next "\r\n" and gives "a\r\nb".
    // Leading line ends also shrink to one rather than vanish.
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] != '\r' && text[i] != '\n') {
            out += text[i++];
            continue;
        }
        // The run's first line end is kept as it was written.
        const size_t start = i;
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            i += 2;
        else
            ++i;
        out.append(text, start, i - start);
        while (i < text.size() && (text[i] == '\r' || text[i] == '\n'))
            ++i;
    }
    return out;
}

// What a folder listing passes over: the entries whose names the code page
// cannot spell, book files (by their extension) and folders counted apart.
struct LeftOut {
    int books = 0;
    int folders = 0;
};

// Looks at one folder only, with no recursion. ScanFolders calls it for the root and for each
// scanned folder, and the counts add up in left.
void CountLeftOut(const std::string& folder, LeftOut& left)
{
    const QDir dir(QString::fromStdString(rt::NativePath(folder)));
    const QFileInfoList entries = dir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    for (const QFileInfo& entry : entries) {
        // Entries whose names can be used were listed by the scan, so only the rest are counted.
        if (rt::NameUsable(entry.fileName()))
            continue;
        // Every folder that cannot be named counts, but a file counts only if its extension is in
        // the book pattern.
        if (entry.isDir())
            ++left.folders;
        else if (rt::ExtensionListed(cp1252::FromQString(entry.fileName()), bookloaders::BookPattern()))
            ++left.books;
    }
}

// "2 books and 1 folder were left out: their names use characters this
// program cannot handle. Rename them and scan again."; "" when none was.
std::string LeftOutMessage(const LeftOut& left)
{
    auto counted = [](int n, const char* one, const char* many) {
        return std::to_string(n) + " " + (n == 1 ? one : many);
    };
    // Example: books 0 and folders 1 gives "1 folder was left out: its name uses characters this
    // program cannot handle. Rename the folder and scan again."
    const int total = left.books + left.folders;
    if (total == 0)
        return {};
    std::string what;
    if (left.books > 0)
        what = counted(left.books, "book", "books");
    if (left.folders > 0)
        what += (what.empty() ? "" : " and ") + counted(left.folders, "folder", "folders");
    const bool one = total == 1;
    const char* renamed = left.folders == 0 ? (one ? "the file" : "the files")
                          : left.books == 0 ? (one ? "the folder" : "the folders")
                                            : "them";
    return what + (one ? " was left out: its name uses" : " were left out: their names use") +
           " characters this program cannot handle. Rename " + renamed + " and scan again.";
}

// A name counts as a picture when it contains ".jpg" or ".gif", as cSharedText judges it, and is
// found anywhere in the name rather than only as the extension.
bool IsPictureName(const std::string& name)
{
    return cSharedText::Instance().StringContains(name, ".jpg") ||
           cSharedText::Instance().StringContains(name, ".gif");
}

} // namespace

frmMyBooks::frmMyBooks(QWidget* parent) : QDialog(parent)
{
    setObjectName("frmMyBooks");
    setWindowTitle("My Books");
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // The dialog has a fixed size of 554 by 475 pixels.
    setFixedSize(Px(8316), Px(7128));

    auto button = [this](const char* name, const char* caption, int l, int t, int w, int h, QWidget* in = nullptr) {
        auto* b = new QPushButton(caption, in ? in : this);
        b->setObjectName(name);
        b->setGeometry(Px(l), Px(t), Px(w), Px(h));
        // With auto-default off, no button becomes the dialog's default when it gets focus, so
        // Enter in a line edit does not press it.
        b->setAutoDefault(false);
        return b;
    };
    auto label = [this](const char* name, int l, int t, int w, int h) {
        auto* x = new QLabel(this);
        x->setObjectName(name);
        x->setGeometry(Px(l), Px(t), Px(w), Px(h));
        x->setTextFormat(Qt::PlainText); // "&" shows as typed
        return x;
    };

    cmdScan = button("cmdScan", "Scan", 96, 48, 684, 300);
    txtBookPath = new QLineEdit(this);
    txtBookPath->setObjectName("txtBookPath");
    txtBookPath->setGeometry(Px(864), Px(48), Px(2412), Px(288));
    txtToRemove = new QLineEdit(this);
    txtToRemove->setObjectName("txtToRemove");
    txtToRemove->setAlignment(Qt::AlignCenter);
    txtToRemove->setGeometry(Px(3552), Px(48), Px(1452), Px(288));
    cmdRemoveText = button("cmdRemoveText", "Remove text from selected filenames", 5184, 48, 2940, 300);
    cmdRemoveText->setToolTip("If the new file is a duplicate, rename will be cancelled");

    TreeView1 = new QTreeWidget(this);
    TreeView1->setObjectName("TreeView1");
    TreeView1->setGeometry(Px(96), Px(384), Px(2460), Px(2316));
    TreeView1->setHeaderHidden(true);

    ListFiles = new QListWidget(this);
    ListFiles->setObjectName("ListFiles");
    ListFiles->setGeometry(Px(2640), Px(384), Px(5580), Px(2364));
    ListFiles->setSelectionMode(QAbstractItemView::ExtendedSelection);
    ListFiles->setEditTriggers(QAbstractItemView::NoEditTriggers);

    cmdRenameToSuggested = button("cmdRenameToSuggested", "Rename To", 84, 2796, 1095, 300);
    cmdRenameToSuggested->hide();
    lblAltFilename0 = label("lblAltFilename0", 1296, 2796, 6960, 288);
    cmdMoveHere = button("cmdMoveHere", "Move To", 84, 3156, 1095, 300);
    cmdMoveHere->hide();
    lblAltFilename1 = label("lblAltFilename1", 1296, 3156, 6948, 288);

    Frame1 = new QFrame(this);
    Frame1->setObjectName("Frame1");
    Frame1->setGeometry(Px(96), Px(3552), Px(8136), Px(1308));
    Frame1->setFrameShape(QFrame::StyledPanel);
    BuildFrame();

    txtPreview = new QTextEdit(this);
    txtPreview->setObjectName("txtPreview");
    txtPreview->setGeometry(Px(480), Px(4896), Px(6636), Px(2124));
    txtPreview->setAcceptRichText(false);
    txtPreview->hide();
    // The filter on the preview's viewport catches the right press that opens the copy menu in
    // eventFilter.
    txtPreview->viewport()->installEventFilter(this);
    cmdIsAuthor = button("cmdIsAuthor", "A", 96, 4992, 348, 252);
    cmdIsAuthor->setToolTip("Copy selection to Author");
    cmdIsAuthor->hide();
    cmdIsTitle = button("cmdIsTitle", "T", 96, 5328, 348, 252);
    cmdIsTitle->setToolTip("Copy selection to Title");
    cmdIsTitle->hide();

    ListView1 = new QTreeWidget(this);
    ListView1->setObjectName("ListView1");
    ListView1->setGeometry(Px(96), Px(4944), Px(5796), Px(1596));
    ListView1->setHeaderLabels({"File", "Size"});
    ListView1->setRootIsDecorated(false);
    ListView1->hide();
    Image1 = new QLabel(this);
    Image1->setObjectName("Image1");
    Image1->setGeometry(Px(5952), Px(4944), Px(1164), Px(1596));
    Image1->setScaledContents(true);

    cmdRead = button("cmdRead", "Read", 7248, 4992, 972, 348);
    cmdAmazon = button("cmdAmazon", "Amazon", 7248, 5424, 972, 348);
    cmdExit = button("cmdExit", "Exit", 7248, 5856, 972, 396);

    TimerDisplayClicked = new QTimer(this);
    TimerDisplayClicked->setObjectName("TimerDisplayClicked");
    TimerDisplayClicked->setSingleShot(true);

    mnuCopySelect = new QMenu("mnuCopySelect", this);
    mnuCopySelect->setObjectName("mnuCopySelect");
    mnuSelectionIsAuthor = mnuCopySelect->addAction("Copy Selection To Author");
    mnuSelectionIsAuthor->setObjectName("mnuSelectionIsAuthor");
    mnuSelectionIsTitle = mnuCopySelect->addAction("Copy Selection To Title");
    mnuSelectionIsTitle->setObjectName("mnuSelectionIsTitle");

    connect(cmdScan, &QPushButton::clicked, this, &frmMyBooks::cmdScan_Click);
    connect(cmdRead, &QPushButton::clicked, this, &frmMyBooks::cmdRead_Click);
    connect(cmdExit, &QPushButton::clicked, this, &frmMyBooks::cmdExit_Click);
    connect(cmdAmazon, &QPushButton::clicked, this, &frmMyBooks::cmdAmazon_Click);
    connect(TreeView1, &QTreeWidget::itemClicked, this, [this] { TreeView1_NodeClick(); });
    connect(ListFiles, &QListWidget::itemClicked, this, [this] { ListFiles_ItemClick(); });
    connect(ListView1, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* i) { ListView1_ItemClick(i); });
    connect(TimerDisplayClicked, &QTimer::timeout, this, &frmMyBooks::TimerDisplayClicked_Timer);
    // A cancelled edit only closes the editor, so this resets the flag. A committed edit writes
    // the item's text before the editor closes, so itemChanged still sees editing_ set.
    connect(ListFiles->itemDelegate(), &QAbstractItemDelegate::closeEditor, this, [this] { editing_ = false; });
    connect(ListFiles, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        // The text of an item changes by an in-place edit only while one runs.
        if (!editing_)
            return;
        // The flag is cleared first, so that the renames and text changes below cannot be taken
        // for a second edit.
        editing_ = false;
        const std::string typed = S(item->text());
        if (!ListFiles_AfterLabelEdit(item, typed)) {
            // The old name is put back with signals blocked so that setText does not fire
            // itemChanged again.
            const QSignalBlocker block(ListFiles);
            item->setText(Q(rt::FileOnly(Tag(item))));
        }
    });
    // This must come after BuildFrame, which makes the name-editor controls it connects, and
    // before Form_Load, whose first scan and preview use them.
    ConnectNameEditor();
    Form_Load();
}

void frmMyBooks::Form_Load()
{
    setWindowIcon(parentWidget() ? parentWidget()->windowIcon() : QApplication::windowIcon());
    ReadBookPath();
    // An empty root means no scan at load time; Scan with a typed path is then the only way to
    // fill the tree.
    if (!txtBookPath->text().isEmpty()) {
        ScanFolders();
        ListFolderFiles();
    }
    Quietly([&] { lang::TranslateForm(cSharedLang::Instance(), this); });
    if (!cSHAREDSubs::Instance().InIDE())
        rt::Interaction().MsgBox(
            cSharedLang::Instance().GetTranslation("This feature is not complete. You can use it, but expect bugs."),
            rt::vbOKOnly, rt::ProgramName());
}

void frmMyBooks::ReadBookPath()
{
    Quietly([&] {
        // If nothing is stored, the program's folder is the default root.
        txtBookPath->setText(Q(rt::CStr(cSHAREDSettings::Instance().sGet("MyBookPath", rt::ProgramFolder()))));
    });
}

void frmMyBooks::SaveBookPath()
{
    // Only Exit and the close box save the root; Read hides the window without saving it.
    Quietly([&] { cSHAREDSettings::Instance().sSet("MyBookPath", S(txtBookPath->text())); });
}

void frmMyBooks::Busy(bool on)
{
    Quietly([&] {
        if (on)
            cSHAREDSubs::Instance().BusyMouse();
        else
            cSHAREDSubs::Instance().NormalMouse();
    });
}

void frmMyBooks::ScanFolders()
{
    Busy(true);
    TreeView1->clear();
    ListView1->clear();
    rt::Collection<std::string> folders;
    const std::string root = S(txtBookPath->text());
    // A failure here leaves folders empty or partial, and the tree then holds only the nodes built
    // so far.
    Quietly([&] { cSharedFileSubs::Instance().FillFoldersRecursed(root, "", folders); });

    // Top-level nodes (the root's own files and the folders directly below
    // it) in the order of their texts; deeper folders under their parents in
    // the listing's order. Nodes are found by their relative paths, so folders
    // of one name at different places each get their own node.
    std::vector<QTreeWidgetItem*> top;
    auto* unsorted = new QTreeWidgetItem(QStringList{"Unsorted Books"});
    unsorted->setData(0, kTagRole, QString::fromLatin1(kUnsorted));
    unsorted->setData(0, kKeyRole, QString::fromLatin1(kUnsorted));
    top.push_back(unsorted);
    std::map<std::string, QTreeWidgetItem*> byPath;
    // The collection counts from 1, as do FillFiles and the archive listings below.
    for (long i = 1; i <= folders.Count(); ++i) {
        Quietly([&] {
            std::string relative = folders.Item(i);
            for (char& c : relative)
                if (c == '\\')
                    c = '/';
            // Example: "Fiction\Smith" becomes "Fiction/Smith/", so inner is "Fiction/Smith", the
            // name is "Smith" and the parent key is "Fiction/".
            if (!EndsWithSeparator(relative))
                relative += '/';
            const std::string inner = relative.substr(0, relative.size() - 1);
            const size_t cut = inner.rfind('/');
            const std::string name = cut == std::string::npos ? inner : inner.substr(cut + 1);
            auto* node = new QTreeWidgetItem(QStringList{Q(name)});
            node->setData(0, kTagRole, Q(rt::AddSlashIfMissing(root) + relative));
            node->setData(0, kKeyRole, Q(relative));
            if (cut == std::string::npos) {
                top.push_back(node);
            } else {
                const auto parent = byPath.find(inner.substr(0, cut + 1));
                // A folder whose parent was not listed before it has no node to hang under, so the
                // folder is dropped. The lambda's return skips only this entry.
                if (parent == byPath.end()) {
                    delete node;
                    return;
                }
                parent->second->addChild(node);
            }
            // The key ends with "/" so that children can find it under the same spelling that
            // parent lookup uses.
            byPath[relative] = node;
        });
    }
    // The unsorted node is sorted with the other top nodes under its text "Unsorted Books". A
    // stable sort keeps equal names in listing order.
    std::stable_sort(top.begin(), top.end(), [](QTreeWidgetItem* a, QTreeWidgetItem* b) {
        return cp1252::ToLower(S(a->text(0))) < cp1252::ToLower(S(b->text(0)));
    });
    for (QTreeWidgetItem* node : top)
        TreeView1->addTopLevelItem(node);
    {
        // The unsorted node is made current without emitting signals; callers list its files
        // themselves afterwards.
        const QSignalBlocker block(TreeView1);
        TreeView1->clearSelection();
        TreeView1->setCurrentItem(unsorted);
    }
    // The listings pass over names the code page cannot spell: the user hears
    // of them once a scan, as the reader tells of such a file it is given.
    LeftOut left;
    Quietly([&] {
        if (rt::FolderExists(root))
            CountLeftOut(root, left);
        for (long i = 1; i <= folders.Count(); ++i)
            CountLeftOut(rt::AddSlashIfMissing(root) + folders.Item(i), left);
    });
    Busy(false);
    // The message comes after the busy cursor is reset, so the user is not shown a busy cursor
    // over the dialog.
    if (const std::string message = LeftOutMessage(left); !message.empty())
        rt::Interaction().MsgBox(message, rt::vbOKOnly | rt::vbExclamation, "");
}

void frmMyBooks::TreeView1_NodeClick() { ListFolderFiles(); }

void frmMyBooks::ListFolderFiles()
{
    // With no current node, for example before any scan, the file list is left as it was.
    QTreeWidgetItem* node = TreeView1->currentItem();
    if (!node)
        return;
    const std::string tag = S(node->data(0, kTagRole).toString());
    const std::string folder =
        tag == kUnsorted ? rt::AddSlashIfMissing(S(txtBookPath->text())) : tag;
    rt::Collection<std::string> names;
    Quietly([&] { cSharedFileSubs::Instance().FillFiles(folder, bookloaders::BookPattern(), names); });
    {
        // Refilling the list fires no itemChanged, so the F2 edit handler cannot mistake these
        // items for an edit.
        const QSignalBlocker block(ListFiles);
        ListFiles->clear();
        for (long i = 1; i <= names.Count(); ++i) {
            auto* item = new QListWidgetItem(Q(names.Item(i)), ListFiles);
            // Every item's tag is the file's full path; Tag, the renames and Read all rely on it.
            SetTag(item, rt::AddSlashIfMissing(folder) + names.Item(i));
        }
    }
    if (ListFiles->count() > 0) {
        ListFiles->setCurrentRow(0);
        // After a new listing the first file is previewed after 100 ms, which is sooner than the
        // 250 ms after a click.
        TimerDisplayClicked->setInterval(100);
        TimerDisplayClicked->start();
    }
}

void frmMyBooks::ListFiles_ItemClick()
{
    // start restarts a running timer, so a run of quick clicks previews only the file chosen last.
    TimerDisplayClicked->setInterval(250);
    TimerDisplayClicked->start();
}

void frmMyBooks::TimerDisplayClicked_Timer()
{
    // SelectedItem can be null if the user deselected the current row with a Ctrl-click.
    TimerDisplayClicked->stop();
    QListWidgetItem* item = SelectedItem();
    if (!item)
        return;
    txtPreview->setPlainText("Loading ...");
    // The events are pumped so that "Loading ..." is painted before the slow read begins.
    rt::Pump().ProcessEvents();
    ShowPreview(Tag(item));
}

void frmMyBooks::ShowPreview(const std::string& path)
{
    // The name editor is filled first, from the path alone, so its suggestions appear even when
    // the preview fails.
    Quietly([&] { SuggestNames(path); });
    // Updates stay off while the content and font are replaced, so the control is painted once, at
    // the end.
    txtPreview->setUpdatesEnabled(false);
    ListView1->clear();
    Image1->clear();
    const std::string ext = LowerExtension(path);
    // The "qr" forms are matched as well, so they take the same route as plain zip and rar files.
    if (ext == "zip" || ext == "qrzip")
        Quietly([&] { ShowMembers(path, true); });
    else if (ext == "rar" || ext == "qrrar")
        Quietly([&] { ShowMembers(path, false); });
    else
        Quietly([&] { ShowText(path); });
    QFont font("MS Sans Serif");
    font.setPointSize(10);
    txtPreview->setFont(font);
    txtPreview->setUpdatesEnabled(true);
}

void frmMyBooks::ShowText(const std::string& path)
{
    ListView1->hide();
    txtPreview->show();
    cmdIsAuthor->show();
    cmdIsTitle->show();
    txtPreview->clear();
    // The preview reads no more than it shows.
    std::string text;
    // At most kPreviewBytes (1 MiB) is read. If the read fails, text stays empty and the preview
    // is blank.
    Quietly([&] { text = rt::ReadFileHead(path, kPreviewBytes); });
    const std::string ext = LowerExtension(path);
    // RTF is converted to plain text. Every other extension, plain text included, goes through the
    // HTML-to-text routine, which changes text in place.
    if (ext == "rtf" || ext == "qrrtf")
        text = rtf::ToPlainText(text);
    else
        cSharedHTML::Instance().HtmlToPlainText(text);
    txtPreview->setPlainText(Q(WithoutEmptyLines(text)));
}

void frmMyBooks::ShowMembers(const std::string& path, bool zip)
{
    txtPreview->hide();
    cmdIsAuthor->hide();
    cmdIsTitle->hide();
    ListView1->show();
    // A rar listing gives names only, so its size column is left empty.
    if (!zip) {
        rt::Collection<std::string> names;
        mSHAREDUnrar::ReadRarContents(path, names);
        for (long i = 1; i <= names.Count(); ++i) {
            auto* item = new QTreeWidgetItem(ListView1, QStringList{Q(names.Item(i)), QString()});
            item->setData(0, kTagRole, Q(path));
            // The key is the member name as listed. For a zip, the key below is built from its
            // folder and file name.
            item->setData(0, kKeyRole, Q(names.Item(i)));
        }
        return;
    }
    cSHAREDUnzip2 reader;
    reader.Zipfile(path);
    reader.Directory();
    QLocale locale;
    // Group separators are left out, so 1536 bytes shows as "1.50Kb", with the locale's decimal
    // mark, and 2 MiB as "2048.00Kb".
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    QTreeWidgetItem* firstPicture = nullptr;
    // At most 32767 members are listed.
    const long count = std::min<long>(reader.FileCount(), 32767);
    for (long i = 1; i <= count; ++i) {
        const std::string name = cSharedText::Instance().cTrim(reader.Filename(i));
        const QString size = locale.toString(static_cast<double>(reader.FileSize(i)) / 1024.0, 'f', 2) + "Kb";
        auto* item = new QTreeWidgetItem(ListView1, QStringList{Q(name), size});
        item->setData(0, kTagRole, Q(path));
        const std::string folder = reader.FileDirectory(i);
        item->setData(0, kKeyRole, Q(folder.empty() ? reader.Filename(i) : folder + "/" + reader.Filename(i)));
        // Only the first member whose name looks like a picture is shown on its own.
        if (!firstPicture && IsPictureName(name))
            firstPicture = item;
    }
    if (firstPicture)
        ShowZipImage(firstPicture);
}

void frmMyBooks::ListView1_ItemClick(QTreeWidgetItem* member)
{
    // A click on a member that is not a picture leaves the current picture in place.
    if (member && IsPictureName(S(member->text(0))))
        ShowZipImage(member);
}

void frmMyBooks::ShowZipImage(QTreeWidgetItem* member)
{
    // The picture is decoded from memory; nothing is written to disk under a
    // name taken from the archive.
    std::string bytes;
    // At most kPictureBytes (32 MiB) of the member is read. If the read or the decoding fails,
    // Image1 keeps what it had.
    if (!rt::archive::ReadMember(S(member->data(0, kTagRole).toString()), S(member->data(0, kKeyRole).toString()),
                                 kPictureBytes, bytes))
        return;
    QImage image;
    if (image.loadFromData(reinterpret_cast<const uchar*>(bytes.data()), static_cast<int>(bytes.size())))
        Image1->setPixmap(QPixmap::fromImage(image));
}

void frmMyBooks::cmdScan_Click()
{
    ScanFolders();
    // The tree is rebuilt with the unsorted node as current, so this lists the root's own files.
    ListFolderFiles();
}

void frmMyBooks::cmdRead_Click()
{
    QListWidgetItem* item = SelectedItem();
    // The caller reads the full path, or an empty string when no row is selected.
    SelectedFile = item ? Tag(item) : std::string();
    hide();
    rt::Pump().ProcessEvents();
}

void frmMyBooks::cmdExit_Click()
{
    // An empty SelectedFile tells the caller that nothing was chosen.
    SelectedFile.clear();
    SaveBookPath();
    hide();
    rt::Pump().ProcessEvents();
}

void frmMyBooks::closeEvent(QCloseEvent* event)
{
    // Spontaneous closes come from the window system, such as the close box. A close() from code
    // reaches QDialog as usual.
    if (event->spontaneous()) {
        // The user's close box: the window stays, as after Exit.
        event->ignore();
        cmdExit_Click();
        return;
    }
    QDialog::closeEvent(event);
}

void frmMyBooks::cmdAmazon_Click()
{
    cSharedWWW::Instance().SeekOnAmazon(S(txtAuthor->text()) + " " + S(txtTitle->text()), true, "lpymcuet-04");
}

void frmMyBooks::keyReleaseEvent(QKeyEvent* event)
{
    // F2 is the only way into an edit: items are made without the editable flag and the list has
    // NoEditTriggers.
    if (event->key() == Qt::Key_F2) {
        if (QListWidgetItem* item = SelectedItem()) {
            // The flag is set before the editor opens, so the itemChanged handler accepts the text
            // that gets committed.
            editing_ = true;
            // The item stays editable after this edit, but only a later F2 opens an editor on it
            // again.
            item->setFlags(item->flags() | Qt::ItemIsEditable);
            ListFiles->editItem(item);
        }
        return;
    }
    QDialog::keyReleaseEvent(event);
}

bool frmMyBooks::eventFilter(QObject* watched, QEvent* event)
{
    // A click into the author box selects its whole text.
    if (watched == txtAuthor && event->type() == QEvent::MouseButtonRelease) {
        txtAuthor->selectAll();
        // Returning false lets the release reach the box as well.
        return false;
    }
    if (watched == txtPreview->viewport() && event->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent*>(event)->button() == Qt::RightButton && txtPreview->textCursor().hasSelection()) {
        mnuCopySelect->popup(static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
        // The press is consumed, so the viewport does not handle it as well. Without a selection,
        // the press goes on as usual.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

QListWidgetItem* frmMyBooks::SelectedItem() const
{
    QListWidgetItem* item = ListFiles->currentItem();
    // With extended selection the current row can be unselected; it then counts as no selection.
    return item && item->isSelected() ? item : nullptr;
}

// The result is the full path stored by ListFolderFiles and by the renames, converted through the
// code page.
std::string frmMyBooks::Tag(const QListWidgetItem* item) const { return S(item->data(kTagRole).toString()); }

void frmMyBooks::SetTag(QListWidgetItem* item, const std::string& path) { item->setData(kTagRole, Q(path)); }
