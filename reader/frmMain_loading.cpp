#include "reader/BookLoader.h"

#include <QImage>
#include <QImageReader>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "core/cSHAREDSettings.h"
#include "core/cSharedLang.h"
#include "core/cSharedLogging.h"
#include "core/mSHAREDStatus.h"
#include "engine/OpenBook.h"
#include "engine/RaisedFlag.h"
#include "engine/ReaderOptions.h"
#include "files/cSharedFileSubs.h"
#include "formats/BookLoaders.h"
#include "formats/clsNewImages.h"
#include "formats/cSharedHTML.h"
#include "view/frmZipContents.h"
#include "formats/mSHAREDUnrar.h"
#include "formats/mSHAREDUnzip2.h"
#include "formats/modChapterSetup.h"
#include "platform/AppPaths.h"
#include "platform/Cp1252.h"
#include "platform/FileSystem.h"
#include "platform/Guard.h"
#include "platform/HeldFiles.h"
#include "platform/OwnedFolders.h"
#include "platform/Removal.h"
#include "platform/Interaction.h"
#include "reader/ArchiveBooks.h"
#include "reader/BookPattern.h"
#include "reader/CommandLine.h"
#include "reader/KeptReadingPage.h"
#include "reader/ReaderWindow.h"
#include "reader/StaleSaves.h"
#include "reader/clsRecentFiles.h"
#include "reader/mSharedBookmarks.h"

namespace reader {

namespace {

void Log(const std::string& line) { cSharedLogging::Instance().LogEvent(line); }

std::string Translate(const std::string& text) { return cSharedLang::Instance().GetTranslation(text); }

std::string WithSeparator(const std::string& folder)
{
    if (folder.empty() || folder.back() == '/') return folder;
    return folder + "/";
}

// Ends a load that stopped early: busy flag down, lamp off. The book that was
// open stays open and current again (the entry point into the load made the
// requested file current); with none open, the file that did not open
// (requested) is not current either, so that no bookmark and no last-used
// book is kept for a book that has no pages.
void StopLoad(ReaderState& state, IReaderWindow& window, const std::string& requested)
{
    if (window.BookLoaded() && state.OpenBookFile) window.SetCurrentFile(*state.OpenBookFile);
    else if (!window.BookLoaded() && window.CurrentFile() == requested) window.SetCurrentFile("");
    state.ReadingPagePending = false;
    // A kept page or first look drawn for a book that did not load leaves
    // the boxes: the open book's pages come back, or the welcome page.
    if (state.KeptPageShown) {
        state.KeptPageShown = false;
        if (window.BookLoaded()) window.Book().ShowBookAgain();
        else window.ShowWelcomePage();
    }
    window.SetBusy(false);
    window.NoShape();
}

// A book that is not there leaves no book open: its text was emptied, so its
// pages are no longer shown or turned, and the window returns to its welcome
// page (closing an open book brings it; with none open the window draws it
// over what the load showed). The file is forgotten as the book to reopen
// (CurrentFile, and through it the last-used book stored at exit), so that no
// later entry point and no later start stumbles over it again.
void CloseMissingBook(IReaderWindow& window, const std::string& requested)
{
    const bool open = window.BookLoaded();
    window.SetBookText({});
    if (window.CurrentFile() == requested) window.SetCurrentFile("");
    window.SetCaption("Quirelle");
    window.CloseBook();
    if (!open) window.ShowWelcomePage();
}

// The open book's pictures and cover, put aside while a load makes another
// book's: the picture list is the one the loaders fill, and the load hides
// the cover while it may draw the new book's pages. A load that ends without
// a book (refused, stopped, failed before the book was made) gives them back
// as they were, and the open book reads on whole.
class OpenBookKept {
public:
    explicit OpenBookKept(IReaderWindow& window)
        : window_(window), pictures_(std::exchange(clsNewImages::Instance(), clsNewImages())),
          coverShown_(window.CoverVisible())
    {
    }
    OpenBookKept(const OpenBookKept&) = delete;
    OpenBookKept& operator=(const OpenBookKept&) = delete;
    ~OpenBookKept() { GiveBack(); }

    // The new book is made: its pictures and cover stay.
    void Replaced() { given_ = true; }
    // Once, unless the new book was made; the cover only to a book still open.
    void GiveBack()
    {
        if (std::exchange(given_, true))
            return;
        clsNewImages::Instance() = std::move(pictures_);
        if (coverShown_ && window_.BookLoaded())
            window_.ShowCover();
    }

private:
    IReaderWindow& window_;
    clsNewImages pictures_;
    bool coverShown_;
    bool given_ = false;
};

} // namespace

std::optional<std::string> FirstLookText(const std::string& beginning, const bookloaders::WholeText& whole)
{
    std::string broken = beginning;
    modChapterSetup::InsertChapterBreaks(broken);
    if (broken == beginning || whole.NamesProjectGutenberg())
        return beginning;
    if (!whole.NamesGutenberg())
        return broken;
    return std::nullopt;
}

void TellBookMissing(const std::string& path)
{
    rt::Interaction().MsgBox(Translate("This file cannot be found:") + "\r\n" + path, rt::vbOKOnly, "");
}

std::string MemberInArchive(const std::string& member, const std::string& archive)
{
    return cSharedFileSubs::Instance().FileOnly(member) + " in " + archive;
}

std::string CoverPicturePath(const std::string& book)
{
    cSharedFileSubs& files = cSharedFileSubs::Instance();
    const std::string name = files.FileOnly(book);
    return book.substr(0, book.size() - name.size()) + files.FileWithoutExt(name) + ".jpg";
}

std::string ArchiveKind(const std::string& path)
{
    const std::string ext = cp1252::ToLower(cSharedFileSubs::Instance().ExtOnly(path));
    if (ext == "zip" || ext == "qrzip") return "zip";
    if (ext == "rar" || ext == "qrrar") return "rar";
    return {};
}

bool IsLargeBookFile(const std::string& file) { return rt::FileLength(file) >= kLeastBookReadAhead; }

BookRead ReadStartBookAhead(const std::string& commandLine)
{
    const CommandLineCheck check = CheckCommandLine(commandLine);
    if (check.verdict != CommandLineCheck::Verdict::Accepted || !ArchiveKind(check.book).empty())
        return {};
    // A small book is read in less time than the read ahead costs the start;
    // a book that reopens at its kept page shows it before it is read, and
    // the read in parallel with the start would only hold the page up.
    if (!IsLargeBookFile(check.book) || HasKeptReadingPage(check.book))
        return {};
    return ReadBookAhead(check.book);
}

BookRead ReadBookAhead(const std::string& file, std::optional<bool> fits)
{
    const bookloaders::BookLoader& reading = bookloaders::LoaderForExtension(file);
    BookRead read;
    read.Checked = file;
    read.Fits = fits ? *fits : bookloaders::ContentFits(reading, file);
    // A file its load refuses at its signature, or its loader from its head,
    // is never read whole.
    if (read.Fits && !bookloaders::RefusedAtItsHead(reading, file))
        read.Bytes = rt::FileReadAhead::Start(
            file,
            bookloaders::ReadCapacity(reading.Format, static_cast<size_t>(std::max<long long>(rt::FileLength(file), 0))));
    return read;
}

namespace {

// Why a member was not extracted, as its message goes on after its name.
std::string NotOpenedReason(const std::string& folder, rt::archive::Status status)
{
    using rt::archive::Status;
    const std::string name = " was not opened: ";
    switch (status) {
    case Status::TooLarge:
        return name + "it unpacks to more than a book may hold (" +
               rt::archive::SizeText(rt::archive::BookLimits().memberBytes) + ").";
    case Status::Encrypted: return name + "it is protected by a password.";
    case Status::Refused: return name + "the archive holds it as a link or under a name outside its folder.";
    case Status::WriteFailed: return name + "it could not be written to " + folder + ".";
    case Status::DiskFull:
        return name + "it could not be written to " + folder + ": there is no space left on the disk.";
    case Status::Cancelled: return name + "its unpacking was stopped.";
    case Status::OpenFailed:
    case Status::Damaged:
    case Status::Ok: break;
    }
    return name + "the archive is damaged.";
}

// A member's name as a message shows it: its letters, not their spelling.
QString MemberShown(const std::string& member) { return QString::fromStdString(cp1252::NameFromSpelling(member)); }

// The message of MemberNotOpened as it is shown: the member by its letters,
// so a long name of letters the code page lacks reads as itself.
QString MemberNotOpenedShown(const std::string& member, const std::string& archive, const std::string& folder,
                             rt::archive::Status status)
{
    return MemberShown(cSharedFileSubs::Instance().FileOnly(member)) + cp1252::ToQString(" in " + archive) +
           cp1252::ToQString(NotOpenedReason(folder, status));
}

} // namespace

std::string MemberNotOpened(const std::string& member, const std::string& archive, const std::string& folder,
                            rt::archive::Status status)
{
    return MemberInArchive(member, archive) + NotOpenedReason(folder, status);
}

namespace {

// A folder as a message names it: a folder of ours by the folder that holds
// it, whose inner name the user never meets.
std::string FolderAsShown(const std::string& folder)
{
    const std::string bare = !folder.empty() && folder.back() == '/' ? folder.substr(0, folder.size() - 1) : folder;
    const size_t slash = bare.rfind('/');
    if (slash == std::string::npos || !rt::IsQuirelleTemporary(bare.substr(slash + 1)))
        return folder;
    return bare.substr(0, slash);
}

// One extraction of the reader's archive code path: the number of the archive
// module goes to the log, the reason to the user, once, after beforeTelling.
// A close asked for after the unpacking last let messages run is seen before
// the reason is told: a window behind the message would not take it.
template <class Extract>
bool ExtractMember(const char* procedure, const char* verb, const std::string& archive, const std::string& folder,
                   const std::string& member,
                   const rt::archive::CancelRequest& cancelRequest, const std::function<void()>& beforeTelling,
                   Extract&& extract)
{
    bool done = false;
    rt::Guard(procedure, "frmMain", [&] {
        rt::archive::Status status = rt::archive::Status::Ok;
        const long result = extract(status);
        done = result == 0 && status == rt::archive::Status::Ok;
        if (done) return;
        if (cancelRequest && status != rt::archive::Status::Cancelled) {
            bool cancel = false;
            cancelRequest(member, cancel);
            if (cancel) status = rt::archive::Status::Cancelled;
        }
        Log("Error " + std::to_string(result) + " while " + verb + " " + member);
        if (status != rt::archive::Status::Cancelled) {
            if (beforeTelling) beforeTelling();
            rt::Interaction().MsgBoxUnicode(MemberNotOpenedShown(member, archive, FolderAsShown(folder), status),
                                            rt::vbOKOnly, "");
        }
    });
    return done;
}

// The folder of the archive member this reader holds (platform/HeldFiles.h):
// the one it extracted or opened from the temporary folder last, until the
// next one or the end of the reader. No other reader's tidy takes it while
// its book loads or is open; once let go it stays while the recent list or
// LastUsedFile names the member (History or the next start opens it from
// there), and goes at a tidy of the temporary folder after that.
rt::ReadingHold& HeldMember()
{
    static rt::ReadingHold hold;
    return hold;
}

// The folder of ours in the temporary folder that holds file (a member's
// copy that History or LastUsedFile names); empty for any other file.
rt::FsPath OwnTempFolderOf(const std::string& file)
{
    const rt::FsPath folder = rt::OwnFolderHolding(rt::FsPath::Of(file));
    if (folder.empty() || rt::FsPath::Of(WithSeparator(Options().TempFolder)).native() != folder.Folder().native() + "/")
        return {};
    return folder;
}

} // namespace

void ReleaseHeldMember() { HeldMember().Release(); }

bool UnzipFile(const std::string& archive, const std::string& folder, const std::string& member,
               const rt::archive::CancelRequest& cancelRequest, rt::archive::Placement* placed,
               const std::function<void()>& beforeTelling, int folderFd, const std::string& copyName)
{
    return ExtractMember("UnzipFile", "unzipping", archive, folder, member, cancelRequest, beforeTelling,
                         [&](rt::archive::Status& status) {
                             return mSHAREDUnzip2::UnzipSpecificFile(archive, folder, member, cancelRequest, &status,
                                                                     placed, folderFd, copyName);
                         });
}

bool UnrarFile(const std::string& archive, const std::string& folder, const std::string& member,
               const rt::archive::CancelRequest& cancelRequest, rt::archive::Placement* placed,
               const std::function<void()>& beforeTelling, int folderFd, const std::string& copyName)
{
    return ExtractMember("UnrarFile", "unraring", archive, folder, member, cancelRequest, beforeTelling,
                         [&](rt::archive::Status& status) {
                             return mSHAREDUnrar::UnrarSpecificFile(archive, folder, member, cancelRequest, &status,
                                                                    placed, folderFd, copyName);
                         });
}

namespace {

// The archive as the folder of its member's copy knows it: one spelling
// whether it was named by a relative path or through a link.
std::string ArchiveIdentity(const std::string& archivePath)
{
    char* resolved = ::realpath(rt::NativePath(archivePath).c_str(), nullptr);
    if (!resolved)
        return archivePath;
    const std::optional<std::string> spelt = rt::FromNativePath(resolved);
    std::free(resolved);
    return spelt.value_or(archivePath);
}

// The book the archive holds before the member at position chosen whose
// place the bookmarks keep under the same key (mSharedBookmarks::SharePlace);
// "" when there is none.
std::string EarlierBookSharingPlace(const rt::Collection<std::string>& members, long chosen)
{
    const std::string& member = members.Item(chosen);
    for (long at = 1; at < chosen; ++at)
        if (const std::string& other = members.Item(at); IsBookMember(other) && mSharedBookmarks::SharePlace(other, member))
            return other;
    return {};
}

// Why the member is refused when the bookmarks cannot tell its place from
// that of earlier, which the archive holds before it.
QString SharedPlaceMessage(const std::string& member, const std::string& earlier, const std::string& archive)
{
    const auto withoutCommas = [](std::string name) {
        name.erase(std::remove(name.begin(), name.end(), ','), name.end());
        return name;
    };
    QString why;
    if (member == earlier)
        why = QStringLiteral("the archive holds another member of that name before it, and the two would share one "
                             "bookmark.");
    else
        why = QStringLiteral("its name differs from that of ") + MemberShown(earlier) +
              QStringLiteral(", which the archive holds before it, only in ") +
              (cp1252::EqualsNoCase(member, earlier)                     ? QStringLiteral("letter case")
               : withoutCommas(member) == withoutCommas(earlier) ? QStringLiteral("commas")
                                                                         : QStringLiteral("letter case and commas")) +
              QStringLiteral(", and the two would share one bookmark.");
    return MemberShown(member) + QStringLiteral(" in ") + cp1252::ToQString(archive) + QStringLiteral(" was not opened: ") +
           why;
}

} // namespace

std::string ArchiveMember(const std::string& archivePath, IReaderWindow& window, rt::ReadingHold& memberHold,
                          const std::function<void()>& stopping, ArchiveBook* opened)
{
    // The load stops: what the caller does first, then the reason is told,
    // unless a quit was taken meanwhile.
    const auto tellStop = [&](const QString& message) {
        if (stopping) stopping();
        if (!window.Closing()) rt::Interaction().MsgBoxUnicode(message, rt::vbOKOnly, "");
    };
    const std::string kind = ArchiveKind(archivePath);
    const std::string tempFolder = Options().TempFolder;
    cSharedFileSubs& files = cSharedFileSubs::Instance();

    // A long archive keeps the window answering; a close ends the listing.
    size_t listed = 0;
    bool closing = false;
    const auto cancelRequest = [&](const std::string&, bool& cancel) {
        if (++listed % kMembersBetweenPumps != 0) return;
        window.Pump();
        closing = window.Closing();
        cancel = closing;
    };
    // Each member by its whole name, folders inside the archive included.
    rt::Collection<std::string> members;
    const long result = ListArchiveMembers(archivePath, members, cancelRequest);
    if (closing) {
        Log("Listing of " + archivePath + " ended after " + std::to_string(listed) + " members: the window is closing");
        return {};
    }
    if (result != 0) {
        const std::string kindName = kind == "zip" ? "a zip archive" : "a RAR archive";
        Log(archivePath + " could not be read as " + kindName + " (error " + std::to_string(result) + ")");
        tellStop(cp1252::ToQString(files.FileOnly(archivePath) + " could not be read as " + kindName + "."));
        return {};
    }

    if (members.Count() == 0) {
        Log("Selected archive is empty - no files in " + archivePath);
        tellStop(QStringLiteral("Selected archive is empty"));
        return {};
    }

    std::string member;
    long chosen = 0;
    bool accepted = false;
    if (members.Count() == 1) {
        member = members.Item(1L);
        chosen = 1;
        if (IsBookMember(member)) {
            accepted = true;
        } else {
            // The one member is grey: the picker only informs.
            frmZipContents picker;
            picker.FillList(tempFolder, members);
            rt::Interaction().ShowModal(picker);
            member.clear();
        }
    } else {
        frmZipContents picker;
        picker.FillList(tempFolder, members);
        // Until the user clicks a member, the choice is the first one.
        do {
            accepted = false;
            rt::Interaction().ShowModal(picker);
            // The row's member itself, never a name made from the row.
            chosen = picker.SelectedIndex;
            member = chosen > 0 && chosen <= members.Count() ? members.Item(chosen) : std::string();
            if (member.empty()) break;
            if (IsBookMember(member)) {
                accepted = true;
            } else {
                rt::Interaction().MsgBox(std::string("You can only view files with the following extensions:") +
                                             "\r\n" + kBookPattern,
                                         rt::vbOKOnly, "");
                // A quit taken behind the message shows the picker no more.
                if (window.Closing()) return {};
            }
        } while (!accepted);
    }
    if (!accepted) return {};
    // A member whose place the bookmarks cannot tell from that of a book
    // before it in the archive would read or overwrite that book's place: the
    // earlier keeps it, and this one is refused, named as the user picked it.
    if (const std::string earlier = EarlierBookSharingPlace(members, chosen); !earlier.empty()) {
        Log("Refused " + member + " in " + archivePath + ": its bookmark would be that of " + earlier);
        tellStop(SharedPlaceMessage(member, earlier, archivePath));
        return {};
    }

    // A large member keeps the window answering too; a close ends its unpacking.
    const auto closeEnds = [&](const std::string&, bool& cancel) {
        window.Pump();
        closing = window.Closing();
        cancel = closing;
    };
    // The member goes into the folder of ours under the temporary folder
    // that this data folder keeps for that member of that archive, under its
    // own name (History and the title bar show it), held by this reader from
    // the moment it is found or made: no other reader meets it there, no
    // tidy takes it while it is written or read, and opening the member
    // again finds the same folder and replaces only our own copy in it.
    rt::ReadingHold folderHold;
    // A temporary folder removed since the start is made again; one that
    // cannot be is told below, as no folder in it can be made.
    rt::Guard("ArchiveMember", "frmMain", [&] { files.MkMissingDir(tempFolder); });
    // The folder is the member's whatever the archive's count of books. A
    // folder an earlier build made for it is used: one whose record tells a
    // count, or names it by its file name where no other book has that name.
    const rt::FolderOwner owner{rt::DataFolder(), ArchiveIdentity(archivePath), member};
    const std::vector<std::string> books = BooksAmong(members);
    if (opened) *opened = ArchiveBook{owner.archive, member, books, 0};
    const auto earlier = [&](const rt::FolderOwner& record) {
        return record.dataFolder == owner.dataFolder && record.archive == owner.archive &&
               (record.member == member ||
                (record.member == files.FileOnly(member) && FileNameNamesItAlone(books, member)));
    };
    const std::string memberFolderNative = rt::HeldFolderFor(rt::NativePath(tempFolder), owner, folderHold, earlier);
    if (memberFolderNative.empty()) {
        const int failure = errno;
        Log("No folder for " + member + " could be made in " + tempFolder + " (error " + std::to_string(failure) + ")");
        tellStop(MemberNotOpenedShown(member, archivePath, tempFolder, rt::archive::WriteFailure(failure)));
        return {};
    }
    // Its name is of letters and digits alone: the code page spells it alike.
    const std::string memberFolder =
        WithSeparator(tempFolder) + std::string(rt::FsPath::Given(memberFolderNative).LastStep());
    // The copy is ours: a name the file system takes, whatever the member's.
    const std::string copyName = rt::MemberCopyName(member, memberFolder);
    std::string path = WithSeparator(memberFolder) + copyName;
    rt::archive::Placement placed;
    const bool extracted = kind == "zip"
                               ? UnzipFile(archivePath, memberFolder, member, closeEnds, &placed, stopping,
                                           folderHold.fd(), copyName)
                               : UnrarFile(archivePath, memberFolder, member, closeEnds, &placed, stopping,
                                           folderHold.fd(), copyName);
    if (const std::optional<std::string> spelt = rt::FsPath::Given(placed.path).CodePage(); spelt && !placed.path.empty())
        path = WithSeparator(memberFolder) + files.FileOnly(*spelt);
    if (closing || !extracted || placed.path.empty()) {
        // Nothing of it is opened. The folder is let go as it is: a copy
        // made before stays for History, and a tidy takes a folder that
        // nothing names.
        folderHold.Release();
        if (closing) Log("Extraction of " + member + " from " + archivePath + " ended: the window is closing");
        // Nothing matched the name: the loader tells that the member is not there.
        return extracted && !closing ? path : std::string();
    }
    // The reader takes the hold once the member's book has replaced the open one.
    memberHold.TakeOver(folderHold);
    return path;
}

namespace {

// A book's cover as its window takes it: the picture, and whether the book
// keeps a cover page.
struct BookCover {
    QImage Picture;
    bool Present = false;
};

// The cover picture file read, for the window to take once the book is
// made: a book its loader refuses leaves the open book's cover as it was.
BookCover ReadCover(const std::string& Filename, bool singlePage)
{
    try {
        if (cSharedFileSubs::Instance().FileExists(Filename)) {
            Log("Loading cover image");
            QImageReader reader(QString::fromStdString(rt::NativePath(Filename)));
            QImage picture = reader.read();
            if (picture.isNull()) rt::Raise(481, "Invalid picture");
            return {picture, true};
        }
        // Two-page mode keeps an empty cover page before the first page.
        return {QImage(), !singlePage};
    } catch (...) {
        const rt::RtError e = rt::ToRtError(std::current_exception());
        Log(std::to_string(e.number()) + " - " + e.description() + " in LoadCover");
        throw e;
    }
}

} // namespace

void ReadingPageShown(ReaderState& state)
{
    if (!state.ReadingPagePending)
        return;
    state.ReadingPagePending = false;
    const auto elapsed = std::chrono::steady_clock::now() - state.LoadStarted;
    const auto ms = std::chrono::duration_cast<std::chrono::microseconds>(elapsed).count() / 1000.0;
    char text[64];
    std::snprintf(text, sizeof text, "Reading page on screen after %.1f ms", ms);
    Log(text);
}

bookloaders::LoadReport StatusWindowReport() { return {.Line = &ShowOnStatus, .LetPaint = &LetStatusPaint}; }

namespace {

// The folder of a Palm database book the load read becomes the default
// folder for the next book.
void KeepBookFolder(const std::string& folder)
{
    if (!folder.empty())
        cSHAREDSettings::Instance().sSet("DefaultPath", rt::Variant(folder));
}

// A load under way, as its steps share it: the reader's state and window, the
// file asked for and the file that loads (an archive's member in its place),
// the read ahead of its bytes, and the open book put aside until the new one
// is made. Its steps end the load themselves where it stops: each returns
// false (or no book) then.
struct FileLoad {
    FileLoad(ReaderState& state, IReaderWindow& window, std::string& Filename, BookRead& read)
        : state(state), window(window), Filename(Filename), read(read), readAhead(read.Bytes), requested(Filename),
          kept(window)
    {
    }
    FileLoad(const FileLoad&) = delete;
    FileLoad& operator=(const FileLoad&) = delete;

    ReaderState& state;
    IReaderWindow& window;
    std::string& Filename;
    BookRead& read;
    rt::FileReadAhead& readAhead;
    const std::string requested;
    cSharedFileSubs& files = cSharedFileSubs::Instance();
    OpenBookKept kept;
    // The book goes to the top of the recent list once it is on screen.
    std::string recentDue;
    // The folder of the archive member being loaded, held by the load until
    // its book replaces the open one; a refused member lets it go, and the
    // open book's folder stays held.
    rt::ReadingHold memberHold;
    // The book of an archive this load opens (an archive's member, or a
    // member's copy History or the last book names), as the step that found
    // it learnt it; none for any other book.
    std::optional<ArchiveBook> archiveBook;
    // The book of an archive the reader stood for before this load opened
    // one, handed back when the load stops before its book is open.
    std::optional<std::optional<mSharedBookmarks::BookOpened>> bookBefore;
    // The path the book's bytes are read through: Filename, or for a
    // member's copy (an archive's member just written, or one History or
    // LastUsedFile names) its name in the folder memberHold holds, reached
    // through that descriptor ("/proc/self/fd/<n>/<name>", code-page text
    // like Filename), so a folder swapped for a link opens the member as it
    // was written, never what the name leads to now.
    std::string opened;
    // How a message names a member's copy: by its own name in its archive,
    // never by the path of its folder in the temporary folder.
    std::string shown;
    BookCover cover;
    int32_t words = 0;

    void StopMissing(const std::string& path)
    {
        readAhead.Cancel();
        Log("Cannot find " + path);
        UnloadStatus();
        state.KeptPageShown = false;
        CloseMissingBook(window, requested);
        StopLoad(state, window, requested);
        if (!window.Closing()) TellBookMissing(path == Filename && !shown.empty() ? shown : path);
    }

    void KeepInRecent()
    {
        if (recentDue.empty())
            return;
        clsRecentFiles& recent = clsRecentFiles::Instance();
        // The change may wait for another program's lock and then say so: a
        // quit the user asks for meanwhile follows the answer, which it does
        // not repeat.
        window.HoldQuit(true);
        const bool toldBefore = recent.ToldKeptBack();
        try {
            recent.MoveToNewest(std::exchange(recentDue, {}));
        } catch (...) {
            window.HoldQuit(false);
            throw;
        }
        std::optional<RaisedFlag> toldNow;
        if (!toldBefore && recent.ToldKeptBack()) toldNow.emplace(state.HistoryJustTold);
        window.HoldQuit(false);
        toldNow.reset();
        recent.LoadRecentFilelist();
    }

    // A load that stops gives the open book back before it says why: a quit
    // taken behind its message keeps that book.
    void Stop()
    {
        if (bookBefore) mSharedBookmarks::openingarchivebook(*std::exchange(bookBefore, std::nullopt));
        kept.GiveBack();
        StopLoad(state, window, requested);
    }

    // A quit or close ends the load: nothing of the book is kept.
    void EndForClose()
    {
        Log("Loading of " + Filename + " ended: the window is closing");
        UnloadStatus();
    }

    void Begin();
    void ShowKeptPage();
    // The path requested stands for book from now on (mSharedBookmarks.h).
    void StandFor(ArchiveBook opened);
    bool TakeArchiveMember();
    bool HoldMemberCopy();
    std::string ShownFolder(const std::string& folder) const;
    std::optional<bool> StartReadAhead();
    std::optional<bookloaders::LoadedBook> LoadOrRefuse(std::optional<bool> fits);
    void OpenMadeBook(bookloaders::LoadedBook book);
};

// The window shows that a load runs; a book reopened where it was left shows
// its kept reading page while it loads.
void FileLoad::Begin()
{
    window.HideLanguageList();
    Log("LoadFile started");
    state.LoadStarted = std::chrono::steady_clock::now();
    state.ReadingPagePending = true;
    window.SetBusy(true);
    window.HideCover();
    window.RedShape();
    state.Format = BookFormat::None;
    state.KeptPageShown = false;
}

// Reopened where it was left: its kept reading page is shown while it loads.
// A member's copy is known as its book by then (TakeArchiveMember), so its
// place is the book's.
void FileLoad::ShowKeptPage()
{
    if (ArchiveKind(requested).empty() && requested == window.CurrentFile() && files.FileExists(requested)) {
        const bool coverShown =
            files.FileExists(CoverPicturePath(requested)) || !window.Book().SinglePage();
        state.KeptPageShown = window.ShowKeptPage(requested, coverShown);
    }
}

// An archive gives the member the user picks in its place.
bool FileLoad::TakeArchiveMember()
{
    if (!ArchiveKind(Filename).empty()) {
        // What is read ahead is a book file, never an archive's member.
        read = BookRead();
        // A missing archive is a missing book, not an empty archive.
        if (!files.FileExists(Filename)) {
            StopMissing(Filename);
            return false;
        }
        ArchiveBook picked;
        Filename = ArchiveMember(Filename, window, memberHold, [this] { Stop(); }, &picked);
        // The archive stands for the book of it being opened (mSharedBookmarks.h).
        if (!Filename.empty()) {
            shown = MemberInArchive(picked.Member, requested);
            StandFor(std::move(picked));
            opened = memberHold.PathThrough(files.FileOnly(Filename));
        }
    } else if (!HoldMemberCopy()) {
        return false;
    }
    if (Filename.empty()) {
        Stop();
        return false;
    }
    if (opened.empty())
        opened = Filename;
    return true;
}

void FileLoad::StandFor(ArchiveBook opened)
{
    archiveBook = opened;
    bookBefore = mSharedBookmarks::openingarchivebook(mSharedBookmarks::BookOpened{requested, std::move(opened)});
}

// A member's copy that History or LastUsedFile names is read through its
// folder of ours, held first, as the archive step reads the member it
// writes: a folder swapped for a link, or gone, opens nothing, whatever the
// name leads to now. False when the load stopped.
bool FileLoad::HoldMemberCopy()
{
    const rt::FsPath folder = OwnTempFolderOf(Filename);
    if (folder.empty())
        return true;
    // Its bytes are read through the held folder, not by the name.
    read = BookRead();
    shown = files.FileOnly(Filename);
    if (!memberHold.TakeFolder(folder)) {
        StopMissing(Filename);
        return false;
    }
    // The record names the book: the copy's own name may be one of ours. The
    // archive's books are listed here, once, for the places earlier builds
    // kept (mSharedBookmarks.h), unless the book has a place of its own.
    if (std::optional<ArchiveBook> copied = BookOfRecord(rt::ReadFolderOwnerAt(memberHold.fd()))) {
        shown = MemberInArchive(copied->Member, copied->Archive);
        if (!mSharedBookmarks::haskeptplace(*copied)) copied->Books = BooksInArchive(copied->Archive);
        StandFor(std::move(*copied));
    }
    opened = memberHold.PathThrough(files.FileOnly(Filename));
    return true;
}

// A folder a loader names from the path it read (a Palm book's), as the user
// knows it: the member's folder by its name, not the held descriptor's.
std::string FileLoad::ShownFolder(const std::string& folder) const
{
    const std::string through = files.PathOnly(opened);
    if (opened == Filename || folder.compare(0, through.size(), through) != 0)
        return folder;
    return files.PathOnly(Filename) + folder.substr(through.size());
}

// A large book's bytes are read by a worker thread while the status window
// shows and the file is looked at: its loader takes them. A kept page shows
// before. The read is the load's: every way out of the load cancels it. The
// check of the file's bytes against its format is made once: the read's, or
// else the book load's, which is handed the answer returned.
std::optional<bool> FileLoad::StartReadAhead()
{
    std::optional<bool> fits = read.FitsFor(opened);
    if (!readAhead && !state.KeptPageShown && IsLargeBookFile(opened)) {
        read = ReadBookAhead(opened, fits);
        fits = read.FitsFor(opened);
    }
    return fits;
}

// The book made of the file, or none when the file is missing, its load is
// refused (told to the user) or it stops.
std::optional<bookloaders::LoadedBook> FileLoad::LoadOrRefuse(std::optional<bool> fits)
{
    DisplayStatus(kProductTitle);
    Log("Testing for " + Filename);
    if (!files.FileExists(opened)) {
        StopMissing(Filename);
        return std::nullopt;
    }
    Log(Filename + " present");

    // A book that opens at its start shows its first page as soon as the
    // beginning of its text is known; pagination draws it again, the same.
    // A book that opens at its bookmark makes no first look.
    bookloaders::FirstPart firstLook;
    if (!state.KeptPageShown && window.OpensAtItsStart())
        firstLook = [&](const std::string& beginning, const bookloaders::WholeText& whole) {
            const std::optional<std::string> text = FirstLookText(beginning, whole);
            if (text && window.ShowFirstLook(*text)) {
                Log("Showing the first page while the book loads");
                state.KeptPageShown = true;
            }
        };
    bookloaders::LoadSteps steps;
    steps.Report = StatusWindowReport();
    steps.RowChosen = [](const bookloaders::BookLoader& row) { Log(row.LogLine); };
    steps.FileFits = [&](const bookloaders::BookLoader& row) {
        state.Format = row.Format;
        Log("Looking for cover image");
        cover = ReadCover(CoverPicturePath(opened), window.Book().SinglePage());
        // The book goes to the top of the recent list once it is on screen:
        // the list's safe rewrite waits for the disk, the reader need not.
        recentDue = Filename;
        Log("Loading file");
    };
    // The words are counted before the chapter breaks go in.
    steps.BookMade = [&](const bookloaders::LoadedBook& book) {
        state.Format = book.Format;
        words = cSharedHTML::Instance().CalcWordCount(book.Text);
        state.WordCount = words;
    };
    // A quit or close, taken while the load lets the window's messages
    // run, ends the load at its next piece: nothing of the book is kept.
    steps.Report.StopRequested = [&window = window] { return window.Closing(); };
    try {
        return bookloaders::LoadBookFile(opened, firstLook, std::move(readAhead), steps, fits);
    } catch (const bookloaders::LoadStopped& stopped) {
        KeepBookFolder(ShownFolder(stopped.BookFolder));
        EndForClose();
        Stop();
        return std::nullopt;
    } catch (const bookloaders::BookRefused& refused) {
        // A file whose bytes are not of its format, or that its loader
        // could not read, opens nothing: the book that was open stays, as
        // after an archive stop, and nothing is recorded for the file.
        KeepBookFolder(ShownFolder(refused.BookFolder));
        Log("Refused " + Filename + ": " + refused.description());
        state.Format = BookFormat::None;
        recentDue.clear();
        UnloadStatus();
        Stop();
        // A quit taken while the status window went is not answered by
        // a message: the program is ending.
        if (!window.Closing()) rt::Interaction().MsgBox(refused.description(), rt::vbOKOnly, "");
        return std::nullopt;
    }
}

// The book made replaces the open one and is paginated.
void FileLoad::OpenMadeBook(bookloaders::LoadedBook book)
{
    KeepBookFolder(ShownFolder(book.BookFolder));

    // The book made replaces the open one: its cover, its caption, its
    // text; the pages cached for the open one go. The book refuses a new
    // text only while its pagination runs, which the check at the top has
    // ruled out.
    window.ResetCache();
    window.SetCover(cover.Picture, cover.Present);
    window.SetCaption(files.FileOnly(archiveBook ? archiveBook->Member : Filename) + " (" + std::to_string(words) + " words)");
    if (!window.OpenBookText(std::move(book.Text))) rt::Raise(rt::errInvalidCall);
    kept.Replaced();
    bookBefore.reset();
    state.OpenBookFile = window.CurrentFile();
    // The book being read keeps its folder in the temporary folder: an
    // archive's member as it was extracted, and one opened again from its
    // folder (History) alike, so no tidy takes it. The clipboard's text is
    // no current file: its file and folder go once it is read. Only now
    // that the open book is replaced are the folders this reader let go,
    // and those of readers that ended, tidied.
    const bool fromArchive = !ArchiveKind(requested).empty();
    if (fromArchive || (window.CurrentFile() == requested && memberHold.fd() >= 0)) {
        HeldMember().TakeOver(memberHold);
        // Its folder was used now: a reader that cannot reach this data
        // folder keeps it for a while from this reading on.
        HeldMember().MarkUsedNow();
        RemoveStaleSaveFiles({}, Options().TempFolder);
    }
    state.StartLastUsed.clear();
    window.EnableBookCommands();

    const bool fromCommandLine = !ProgramCommandLine().empty();
    if (fromCommandLine) ShowOnStatus(Translate("Reindexing file..."));
    else UnloadStatus();
    window.SetBusy(false);
    window.ReadBookmark();
    // A quit or close taken while the status window painted: the book is
    // not paginated for a window that is ending.
    if (window.Closing()) {
        EndForClose();
        return;
    }
    Log("Reindexing file");
    window.ReindexFile(true);
    if (fromCommandLine) {
        Log("Hiding status form");
        UnloadStatus();
    }

    KeepInRecent();
    window.SetAboutToolTip("Words in file: " + std::to_string(words));
    // The pagination has turned the lamp green: the whole book is ready.
    // It stays green until the next turn or search, as the lamp promises.
}

} // namespace

void LoadFile(ReaderState& state, IReaderWindow& window, std::string Filename, BookRead read)
{
    // A load or a pagination under way: every entry point is refused until it ends.
    if (window.LoadingOrPaginating()) {
        Log("LoadFile refused while busy: " + Filename);
        return;
    }
    const RaisedFlag loading(state.Loading);
    FileLoad load(state, window, Filename, read);
    try {
        load.Begin();
        if (!load.TakeArchiveMember())
            return;
        load.ShowKeptPage();
        const std::optional<bool> fits = load.StartReadAhead();
        std::optional<bookloaders::LoadedBook> book = load.LoadOrRefuse(fits);
        if (!book)
            return;
        load.OpenMadeBook(std::move(*book));
    } catch (...) {
        load.readAhead.Cancel();
        const rt::RtError e = rt::ToRtError(std::current_exception());
        rt::RecordFailureDash(e, "sub loadfile", "frmMain");
        // The open book is given back before History changes: a quit asked
        // while the change waits for another program's lock stores it, not
        // the book that failed.
        UnloadStatus();
        load.Stop();
        load.KeepInRecent();
        throw e;
    }
}

} // namespace reader
