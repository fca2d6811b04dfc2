#pragma once
// The parts of the reader window's entry points into the loader that need no
// window: what a drop on a page asks for, and the private file a clipboard
// text is loaded from.
#include <QString>
#include <QtCore/qnamespace.h>

#include <memory>
#include <string>

#include "platform/HeldFiles.h"

class QMimeData;

namespace reader {

// What a drop on a page box asks the reader to do.
struct DropRequest {
    enum Kind {
        Nothing, // no list of files in the dropped data
        Refused, // the first file's extension is no book's
        Book,    // load path
        Unusable, // the first file's name cannot be spelt in the code page
    };
    Kind kind = Nothing;
    std::string path;
    // Unusable: the name as the system spells it.
    QString shownName;
};

// Only the first file of a dropped list counts. Its extension (of the file
// name, upper-cased) must occur somewhere in the book pattern; a name without
// extension passes and is read as text. A book whose name the code page
// cannot spell is Unusable.
DropRequest ReadDrop(const QMimeData* data);
// The effect allowed while files are dragged over a page: copy when the data
// holds a file list and copy was proposed, else none.
Qt::DropAction DragOverEffect(const QMimeData* data, Qt::DropActions proposed);

// The clipboard's text as a file for the loader: "temp_", a random number
// below 100000 and ".html", alone in a new folder of ours in the folder
// (platform/OwnedFolders.h: MakeOwnedFolder), readable by its owner only, holding
// the text unchanged. The file and its folder are held for as long as the
// object lives, so that another reader's tidy leaves them alone; both are
// erased when the object goes.
class ClipboardBookFile {
public:
    // Raises the runtime's file failure when no file can be made.
    ClipboardBookFile(const std::string& folder, const std::string& text);
    ~ClipboardBookFile();
    ClipboardBookFile(const ClipboardBookFile&) = delete;
    ClipboardBookFile& operator=(const ClipboardBookFile&) = delete;

    const std::string& path() const { return path_; }

private:
    void Remove();

    std::string path_;
    std::string folder_; // the file system's spelling
    rt::ReadingHold hold_;
    std::unique_ptr<rt::HeldFile> file_;
};

} // namespace reader
