// A downloaded book's zip unpacked as the catalogue browser unpacks it, under
// small limits. Whatever the archive holds, everything lands inside the book
// folder as plain files and folders, no file is larger than a member may be,
// no more than the total comes out, no temporary file is left, the archive
// itself stays as it was, and nothing appears beside the folder.
#include <filesystem>

#include "FuzzCommon.h"
#include "collection/GutDownloads.h"

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Small limits keep one input cheap; the ratio is a book's.
    rt::archive::Limits limits = rt::archive::BookLimits();
    limits.memberBytes = 256 << 10;
    limits.totalBytes = 1 << 20;
    limits.ratioFrom = 64 << 10;

    const fs::path box = fuzz::FreshFolder("box");
    const fs::path books = box / "books";
    fs::create_directories(books);
    const fs::path archive = books / "1.zip";
    const std::string bytes = fuzz::AsString(data, size);
    fuzz::WriteFile(archive.string(), bytes);
    const gutcat::UnpackedBook out = gutcat::UnpackZippedBook(archive.string(), books.string(), "Book - 1.txt", limits);

    long long total = 0;
    for (const auto& entry : fs::recursive_directory_iterator(books)) {
        fuzz::Check(!entry.is_symlink(), "unpacking made a link");
        fuzz::Check(entry.is_regular_file() || entry.is_directory(), "unpacking made a special file");
        fuzz::Check(fuzz::Inside(entry.path(), books), "unpacking wrote outside the book folder");
        fuzz::Check(entry.path().filename().string().rfind(".quirelle-", 0) != 0, "a temporary file was left");
        if (entry.path() == archive || !entry.is_regular_file())
            continue;
        fuzz::Check(static_cast<long long>(entry.file_size()) <= limits.memberBytes, "a file is larger than a member may be");
        total += static_cast<long long>(entry.file_size());
    }
    fuzz::Check(total <= limits.totalBytes, "more came out than the total allows");
    fuzz::Check(fuzz::ReadFile(archive.string()) == bytes, "the archive itself changed");
    fuzz::Check(!out.unpacked || out.refusal.empty(), "an unpack reported whole and refused at once");
    fuzz::Check(out.bookFile.empty() || out.bookFile == (books / "Book - 1.txt").string(),
                "the book's text is not under its final name");
    fuzz::Check(out.bookFile.empty() || fs::is_regular_file(out.bookFile), "the book's text is missing");
    for (const auto& entry : fs::directory_iterator(box))
        fuzz::Check(entry.path() == books, "unpacking wrote beside the book folder");
    return 0;
}
