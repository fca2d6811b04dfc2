// The name clean-up editor of the My Books window: a file name is split into
// author, title and extension, a "Given Surname - Title" name and an author
// folder "Surname, Given" are suggested, and the files are renamed and moved.
// A rename or move never replaces a file that is already there, except a file
// the user agreed Move To may overwrite, which goes only by the rename that
// puts the moved book in its place; an edit of a name changes the file name
// only, never the folders above it. A rename or move that cannot be made says
// why, and a move takes back the folders it made; a batch of renames names,
// once it is done, every file that kept its name and why.
#include "collection/frmMyBooks.h"

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTextEdit>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/cSharedLogging.h"
#include "core/cSharedText.h"
#include "files/cSharedFileSubs.h"
#include "platform/Blanks.h"
#include "platform/Cp1252.h"
#include "platform/FileSystem.h"
#include "platform/Guard.h"
#include "platform/Interaction.h"
#include "platform/Removal.h"
#include "platform/ReplaceAll.h"
#include "platform/UserNamedPath.h"

namespace {

int Px(int twips) { return twips / 15; }
QString Q(const std::string& s) { return cp1252::ToQString(s); }
std::string S(const QString& s) { return cp1252::FromQString(s); }
std::string Trim(const std::string& s) { return rt::TrimBlanks(s); }

std::string Without(std::string text, char c)
{
    std::erase(text, c);
    return text;
}

// A name typed in place must stay a name inside its folder.
bool IsPlainName(const std::string& name)
{
    return !name.empty() && name != "." && name != ".." && name.find_first_of("/\\") == std::string::npos;
}

// Tells the user why a file stayed where it was: err is the reason the move
// handed back (a file system that cannot rename without replacing, say).
void SayNotMoved(const char* verb, const std::string& source, const std::string& target, int err)
{
    rt::Interaction().MsgBox(std::string("Cannot ") + verb + " " + source + " to " + target + ": " +
                                 rt::RenameFailureText(err) + ".",
                             rt::vbOKOnly, "");
}

// The files of a batch of renames that kept their names, each with the reason
// it kept it; told in one message once the batch is done, in list order.
class KeptNames {
public:
    // The rename was tried and failed: err is the reason the move handed back.
    void Failed(const std::string& name, const std::string& newName, int err)
    {
        if (err == EEXIST)
            Taken(name, newName); // the new name was taken after it was looked at
        else
            kept_.push_back({name, rt::RenameFailureText(err)});
    }
    // Another file holds the new name already.
    void Taken(const std::string& name, const std::string& newName)
    {
        kept_.push_back({name, newName + " already exists"});
    }
    // The new name is no name a file in this folder can have.
    void NotAName(const std::string& name, const std::string& newName)
    {
        kept_.push_back({name, newName.empty() ? "nothing of its name would be left" : newName + " is not a file name"});
    }
    void Say() const
    {
        if (kept_.empty())
            return;
        std::string text = "These files kept their names:\n";
        for (size_t i = 0; i < kept_.size() && i < kMaxNamed; ++i)
            text += "\n" + kept_[i].first + ": " + kept_[i].second + ".";
        if (kept_.size() > kMaxNamed)
            text += "\n... and " + std::to_string(kept_.size() - kMaxNamed) + " more.";
        rt::Interaction().MsgBox(text, rt::vbOKOnly, "");
    }

private:
    // A message box taller than the screen would hide its own button.
    static constexpr size_t kMaxNamed = 20;
    std::vector<std::pair<std::string, std::string>> kept_;
};

// Takes back the folders a failed move made, deepest first, while each is empty.
void TakeBackFolders(const std::vector<rt::MadeFolder>& made)
{
    for (const rt::MadeFolder& folder : made)
        if (!rt::RemoveMadeFolderWhileEmpty(folder))
            break;
}

} // namespace

void frmMyBooks::BuildFrame()
{
    auto button = [this](const char* name, const char* caption, int l, int t, int w, int h) {
        auto* b = new QPushButton(caption, Frame1);
        b->setObjectName(name);
        b->setGeometry(Px(l), Px(t), Px(w), Px(h));
        b->setAutoDefault(false);
        return b;
    };
    auto box = [this](const char* name, int l, int t, int w, int h) {
        auto* e = new QLineEdit(Frame1);
        e->setObjectName(name);
        e->setGeometry(Px(l), Px(t), Px(w), Px(h));
        return e;
    };
    Command1 = button("Command1", "' '", 144, 192, 300, 300);
    Command1->setToolTip("Reverse Author Name");
    txtAuthor = box("txtAuthor", 576, 192, 1788, 300);
    txtTitle = box("txtTitle", 2448, 192, 4956, 300);
    txtExt = box("txtExt", 7488, 192, 540, 300);
    cmdNextBit = button("cmdNextBit", "-", 144, 528, 300, 300);
    cmdNextBit->setToolTip("Reverse Author Name");
    cmdReverseName = button("cmdReverseName", "< >", 624, 528, 444, 300);
    cmdReverseName->setToolTip("Reverse Author Name");
    chkStick = new QCheckBox("Sticky", Frame1);
    chkStick->setObjectName("chkStick");
    chkStick->setGeometry(Px(1200), Px(576), Px(732), Px(204));
    cmdSwapAuthor = button("cmdSwapAuthor", "< >", 2208, 528, 444, 300);
    cmdDelUpToDash = button("cmdDelUpToDash", "Delete to first dash", 2976, 576, 1644, 300);
    cmdSelIsAuthor = button("cmdSelIsAuthor", "Selection is Author", 4992, 576, 1740, 300);
    cmdToggleComma = button("cmdToggleComma", ",", 144, 864, 300, 300);
    cmdToggleComma->setToolTip("Reverse Author Name");
    cmdSetAll = button("cmdSetAll", "Set On All", 576, 912, 1020, 300);
    cmdSetAll->setToolTip("Changes the author name on all selected files.");
    lblNewFilename = new QLabel(Frame1);
    lblNewFilename->setObjectName("lblNewFilename");
    lblNewFilename->setGeometry(Px(1680), Px(912), Px(5376), Px(276));
    lblNewFilename->setTextFormat(Qt::PlainText);
    cmdRename = button("cmdRename", "Rename", 7152, 912, 876, 300);
}

void frmMyBooks::ConnectNameEditor()
{
    for (QLineEdit* e : {txtAuthor, txtTitle, txtExt})
        connect(e, &QLineEdit::textChanged, this, [this] { NameBoxChanged(); });
    connect(Command1, &QPushButton::clicked, this, &frmMyBooks::Command1_Click);
    connect(cmdToggleComma, &QPushButton::clicked, this, &frmMyBooks::cmdToggleComma_Click);
    connect(cmdReverseName, &QPushButton::clicked, this, &frmMyBooks::cmdReverseName_Click);
    connect(cmdSwapAuthor, &QPushButton::clicked, this, &frmMyBooks::cmdSwapAuthor_Click);
    connect(cmdNextBit, &QPushButton::clicked, this, &frmMyBooks::cmdNextBit_Click);
    connect(cmdDelUpToDash, &QPushButton::clicked, this, &frmMyBooks::cmdDelUpToDash_Click);
    connect(cmdSelIsAuthor, &QPushButton::clicked, this, &frmMyBooks::cmdSelIsAuthor_Click);
    connect(cmdRename, &QPushButton::clicked, this, &frmMyBooks::cmdRename_Click);
    connect(cmdRenameToSuggested, &QPushButton::clicked, this, &frmMyBooks::cmdRenameToSuggested_Click);
    connect(cmdMoveHere, &QPushButton::clicked, this, &frmMyBooks::cmdMoveHere_Click);
    connect(cmdSetAll, &QPushButton::clicked, this, &frmMyBooks::cmdSetAll_Click);
    connect(cmdRemoveText, &QPushButton::clicked, this, &frmMyBooks::cmdRemoveText_Click);
    connect(cmdIsAuthor, &QPushButton::clicked, this, [this] { CopySelectionTo(txtAuthor); });
    connect(cmdIsTitle, &QPushButton::clicked, this, [this] { CopySelectionTo(txtTitle); });
    connect(mnuSelectionIsAuthor, &QAction::triggered, this, [this] { CopySelectionTo(txtAuthor); });
    connect(mnuSelectionIsTitle, &QAction::triggered, this, [this] { CopySelectionTo(txtTitle); });
    txtAuthor->installEventFilter(this);
}

void frmMyBooks::SuggestNames(const std::string& path)
{
    if (path.empty())
        return;
    auto& files = cSharedFileSubs::Instance();
    std::string name = files.FileOnly(path);
    txtExt->setText(Q(files.ExtOnly(name)));
    lblAltFilename0->clear();
    lblAltFilename1->clear();
    cmdMoveHere->hide();
    cmdRenameToSuggested->hide();
    for (char& c : name)
        if (c == '_')
            c = ' ';
    const std::string root = files.FileWithoutExt(name);
    const size_t dash = root.find('-');
    const std::string p0 = dash == std::string::npos ? root : root.substr(0, dash);
    const std::string p1 = dash == std::string::npos ? std::string() : root.substr(dash + 1);
    if (dash == std::string::npos) {
        txtTitle->setText(Q(Trim(p0)));
    } else if (chkStick->isChecked()) {
        txtTitle->setText(Q(Trim(p0) + " - " + Trim(p1)));
    } else {
        txtAuthor->setText(Q(Trim(p0)));
        txtTitle->setText(Q(Trim(p1)));
    }

    const std::string author = S(txtAuthor->text());
    // The root may be typed with its closing slash: the author folder goes
    // under it with one slash between (an empty root is "/", as before).
    const std::string shelf = S(txtBookPath->text());
    const std::string bookPath = shelf.empty() ? "/" : rt::AddSlashIfMissing(shelf);
    const bool hasComma = name.find(',') != std::string::npos;
    const bool hasDash = name.find('-') != std::string::npos;
    if (hasComma && hasDash) {
        const size_t c = author.find(',');
        if (c != std::string::npos) {
            const std::string given = Trim(author.substr(c + 1));
            const std::string surname = Trim(author.substr(0, c));
            const std::string suggestion =
                given + " " + surname + " - " + S(txtTitle->text()) + "." + S(txtExt->text());
            lblAltFilename0->setText(Q(suggestion));
            lblAltFilename1->setText(Q(bookPath + Trim(p0) + "/" + suggestion));
            cmdRenameToSuggested->show();
            cmdMoveHere->show();
        }
    } else if (hasDash) {
        const size_t s = author.rfind(' ');
        const std::string folder =
            s == std::string::npos ? author : author.substr(s + 1) + ", " + author.substr(0, s);
        lblAltFilename1->setText(Q(bookPath + Trim(folder) + "/" + name));
        cmdMoveHere->show();
    }
    lblNewFilename->setText(Q(BuildNewFilename(path)));
}

std::string frmMyBooks::BuildNewFilename(const std::string& path) const
{
    auto& files = cSharedFileSubs::Instance();
    std::string author = S(txtAuthor->text());
    std::string title = S(txtTitle->text());
    files.CleanString(author);
    files.CleanString(title);
    return files.PathOnly(path) + author + " - " + title + "." + S(txtExt->text());
}

void frmMyBooks::NameBoxChanged()
{
    if (QListWidgetItem* item = SelectedItem())
        lblNewFilename->setText(Q(BuildNewFilename(Tag(item))));
}

void frmMyBooks::CopySelectionTo(QLineEdit* target)
{
    const QString selected = txtPreview->textCursor().selectedText();
    if (selected.isEmpty())
        return;
    // A selection across lines holds paragraph separators; they are line ends.
    std::string text = S(QString(selected).replace(QChar::ParagraphSeparator, '\n'));
    cSharedText::Instance().CleanCRLF(text);
    target->setText(Q(Trim(text)));
}

void frmMyBooks::Command1_Click()
{
    txtAuthor->setText(Q(Without(S(txtAuthor->text()), ',')));
    NameBoxChanged();
}

void frmMyBooks::cmdToggleComma_Click()
{
    const std::string author = S(txtAuthor->text());
    if (author.find(',') != std::string::npos)
        return;
    const size_t s = author.rfind(' ');
    // An author of one word has no place for a comma.
    if (s == std::string::npos)
        return;
    txtAuthor->setText(Q(author.substr(0, s) + ", " + author.substr(s + 1)));
}

void frmMyBooks::cmdReverseName_Click()
{
    const std::string author = Trim(Without(S(txtAuthor->text()), ','));
    if (author.empty())
        return;
    std::vector<std::string> words;
    size_t from = 0;
    for (;;) {
        const size_t blank = author.find(' ', from);
        words.push_back(author.substr(from, blank == std::string::npos ? std::string::npos : blank - from));
        if (blank == std::string::npos)
            break;
        from = blank + 1;
    }
    std::string out;
    for (size_t i = 1; i < words.size(); ++i)
        out += " " + Trim(words[i]);
    out += " " + Trim(words[0]);
    txtAuthor->setText(Q(Trim(out)));
}

void frmMyBooks::cmdSwapAuthor_Click()
{
    const QString author = txtAuthor->text();
    txtAuthor->setText(txtTitle->text());
    txtTitle->setText(author);
    NameBoxChanged();
}

void frmMyBooks::cmdNextBit_Click()
{
    const std::string title = S(txtTitle->text());
    const size_t d = title.find('-');
    if (d == std::string::npos) {
        rt::Interaction().MsgBox("Use this button on files in the format 'something - authorname - booktitle.txt'",
                                 rt::vbOKOnly, "");
        return;
    }
    const std::string old = S(txtAuthor->text());
    txtAuthor->setText(Q(Trim(title.substr(0, d))));
    txtTitle->setText(Q(old + " " + title.substr(d + 1)));
}

void frmMyBooks::cmdDelUpToDash_Click()
{
    const std::string title = S(txtTitle->text());
    const size_t d = title.find('-');
    if (d != std::string::npos)
        txtTitle->setText(Q(Trim(title.substr(d + 1))));
}

void frmMyBooks::cmdSelIsAuthor_Click()
{
    const std::string selected = S(txtTitle->selectedText());
    const std::string old = S(txtAuthor->text());
    txtAuthor->setText(Q(Trim(selected)));
    std::string rest = S(txtTitle->text());
    rt::ReplaceAll(rest, selected, "", true);
    rt::ReplaceAll(rest, "-", "", true);
    std::string title = Trim(old + " " + rest);
    while (title.find(" .") != std::string::npos)
        rt::ReplaceAll(title, " .", ".", true);
    txtTitle->setText(Q(title));
}

void frmMyBooks::cmdRename_Click()
{
    QListWidgetItem* item = SelectedItem();
    if (!item)
        return;
    auto& files = cSharedFileSubs::Instance();
    const std::string target = BuildNewFilename(Tag(item));
    if (files.FileExists(target)) {
        rt::Interaction().MsgBox("New filename already exists", rt::vbOKOnly, "");
        return;
    }
    if (!files.MoveFile(Tag(item), target)) {
        const int err = errno;
        SayNotMoved("rename", files.FileOnly(Tag(item)), files.FileOnly(target), err);
        return;
    }
    const QSignalBlocker block(ListFiles);
    SetTag(item, target);
    item->setText(Q(files.FileOnly(target)));
}

void frmMyBooks::cmdRenameToSuggested_Click()
{
    auto& files = cSharedFileSubs::Instance();
    KeptNames kept;
    for (int i = 0; i < ListFiles->count(); ++i) {
        QListWidgetItem* item = ListFiles->item(i);
        if (!item->isSelected())
            continue;
        ShowPreview(Tag(item));
        const std::string suggestion = Trim(S(lblAltFilename0->text()));
        if (suggestion.empty())
            continue;
        const std::string target = files.PathOnly(Tag(item)) + suggestion;
        if (target == Tag(item))
            continue;
        if (files.FileExists(target)) {
            kept.Taken(files.FileOnly(Tag(item)), suggestion);
            continue;
        }
        if (!files.MoveFile(Tag(item), target)) {
            const int err = errno;
            kept.Failed(files.FileOnly(Tag(item)), suggestion, err);
            continue;
        }
        const QSignalBlocker block(ListFiles);
        SetTag(item, target);
        item->setText(Q(files.FileOnly(suggestion)));
    }
    kept.Say();
}

void frmMyBooks::cmdMoveHere_Click()
{
    QListWidgetItem* item = SelectedItem();
    if (!item)
        return;
    auto& files = cSharedFileSubs::Instance();
    const std::string target = S(lblAltFilename1->text());
    if (target.empty() || target == Tag(item))
        return;
    std::string folder = files.PathOnly(target);
    if (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    const std::vector<rt::MadeFolder> made = rt::MakeFolderLevels(folder);
    // The author folder that could not be made is the step that failed, and
    // its reason the one to tell: the move is not tried.
    if (const int err = errno; !files.FolderExists(folder)) {
        TakeBackFolders(made);
        rt::Interaction().MsgBox("Cannot move " + files.FileOnly(Tag(item)) + ": the folder " + folder +
                                     " could not be made: " + std::strerror(err) + ".",
                                 rt::vbOKOnly, "");
        return;
    }
    std::optional<rt::ConfirmedOverwrite> replace;
    if (files.FileExists(target)) {
        if (rt::Interaction().MsgBox("Destination file already exists. Overwrite?", rt::vbOKCancel, "") != rt::vbOK)
            return;
        replace = rt::ConfirmedOverwrite(target);
    }
    // The file the user agreed to replace goes only as the book takes its
    // name. A file that could not be moved stays in the list, and no folder
    // the move made stays behind.
    if (!(replace ? files.MoveFileOver(Tag(item), *replace) : files.MoveFile(Tag(item), target))) {
        const int err = errno;
        TakeBackFolders(made);
        SayNotMoved("move", files.FileOnly(Tag(item)), folder, err);
        return;
    }
    const int i = ListFiles->row(item);
    const int n = ListFiles->count();
    QListWidgetItem* next = i < n - 1 ? ListFiles->item(i + 1) : (i >= 1 ? ListFiles->item(i - 1) : nullptr);
    if (next) {
        ListFiles->setCurrentItem(next);
        next->setSelected(true);
    }
    delete ListFiles->takeItem(i);
    if (QListWidgetItem* selected = SelectedItem())
        ShowPreview(Tag(selected));
}

void frmMyBooks::cmdSetAll_Click()
{
    auto& files = cSharedFileSubs::Instance();
    const std::string author = S(txtAuthor->text());
    KeptNames kept;
    for (int i = 0; i < ListFiles->count(); ++i) {
        QListWidgetItem* item = ListFiles->item(i);
        if (!item->isSelected())
            continue;
        rt::Guard("cmdSetAll_Click", "frmMyBooks", [&] {
            const std::string old = Tag(item);
            const std::string find = S(item->text());
            const size_t dash = find.find('-');
            const std::string newName = dash != std::string::npos ? author + " " + find.substr(dash) : author + " - " + find;
            // Only the file's own name changes; the folders above it stay.
            const std::string target = files.PathOnly(old) + newName;
            if (!IsPlainName(newName)) {
                kept.NotAName(find, newName);
                return;
            }
            if (target == old)
                return;
            if (files.FileExists(target)) {
                kept.Taken(find, newName);
                return;
            }
            if (!files.MoveFile(old, target)) {
                const int err = errno;
                kept.Failed(find, newName, err);
                rt::Raise(rt::errPathFileAccess);
            }
            const QSignalBlocker block(ListFiles);
            SetTag(item, target);
            item->setText(Q(newName));
        });
    }
    kept.Say();
}

void frmMyBooks::cmdRemoveText_Click()
{
    const std::string remove = S(txtToRemove->text());
    if (remove.empty())
        return;
    auto& files = cSharedFileSubs::Instance();
    KeptNames kept;
    for (int i = 0; i < ListFiles->count(); ++i) {
        const std::string tag = Tag(ListFiles->item(i));
        // Only the file's own name loses the text; the folders above it stay.
        std::string name = files.FileOnly(tag);
        rt::ReplaceAll(name, remove, "", false);
        const std::string target = files.PathOnly(tag) + name;
        if (target == tag)
            continue;
        if (!IsPlainName(name))
            kept.NotAName(files.FileOnly(tag), name);
        else if (files.FileExists(target))
            kept.Taken(files.FileOnly(tag), name);
        else if (!files.MoveFile(tag, target)) {
            const int err = errno;
            kept.Failed(files.FileOnly(tag), name, err);
        }
    }
    ListFolderFiles();
    kept.Say();
}

bool frmMyBooks::ListFiles_AfterLabelEdit(QListWidgetItem* item, const std::string& NewString)
{
    if (!item || !IsPlainName(NewString))
        return false;
    auto& files = cSharedFileSubs::Instance();
    const std::string target = files.PathOnly(Tag(item)) + NewString;
    if (files.FileExists(target)) {
        rt::Interaction().MsgBox("New filename already exists", rt::vbOKOnly, "");
        return false;
    }
    if (!files.MoveFile(Tag(item), target)) {
        const int err = errno;
        SayNotMoved("rename", files.FileOnly(Tag(item)), NewString, err);
        return false;
    }
    const QSignalBlocker block(ListFiles);
    SetTag(item, target);
    item->setText(Q(files.FileOnly(target)));
    return true;
}
