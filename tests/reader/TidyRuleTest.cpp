// The one tidy rule over each kind of file of ours it takes: what no living
// process holds goes, whatever its age; what another living process holds
// (a writer its temporary file, a reader the book it has open) stays. The
// holder is another process, as another reader or writer would be. A file of
// the user's that only looks like an unmarked temporary file of ours stays.
// And the reader's own hold on the archive member of its book.
#include <gtest/gtest.h>

#include <sys/file.h>

#include <QFile>

#include <functional>
#include <optional>
#include <string>

#include "FakeReaderWindow.h"
#include "engine/ReaderOptions.h"
#include "formats/clsBookDetails.h"
#include "formats/clsMakeBook.h"
#include "platform/AppPaths.h"
#include "platform/Archive.h"
#include "platform/FileSystem.h"
#include "reader/BookLoader.h"
#include "reader/CommandLine.h"
#include "reader/StaleSaves.h"
#include "support/OtherProcessHolding.h"
#include "support/ScriptedInteraction.h"
#include "support/TempDir.h"
#include "support/ZipWriter.h"

namespace {

bool Exists(const std::string& path) { return QFile::exists(QString::fromStdString(path)); }

TEST(TidyRule, WhatNoLivingProcessHoldsGoesAndWhatOneHoldsStays)
{
    TempDir temp, extracted, layouts, books;
    const std::string zip = books.file("other.zip");
    MakeZip(zip, {{"a.txt", "a member"}});
    const auto tidyTemp = [&] { reader::RemoveStaleSaveFiles({}, temp.path()); };
    const auto compile = [&] {
        clsBookDetails job;
        job.RawText = "A compiled book.";
        job.WriteToFile = "True";
        job.BookOutputFile = books.file("out.brn");
        job.UseBRNMode = true;
        clsMakeBook().MakeBookFile(job);
    };
    struct Kind {
        const char* what;
        std::string file;
        int lock; // as its holder holds it
        std::function<void()> tidy; // the code path that tidies its folder
        bool ours = true; // false: a file of the user's, which stays held or not
    };
    const Kind kinds[] = {
        {"an extraction's temporary file of the old form, in the temporary folder", temp.file(".quirelle-q1W2e3"),
         LOCK_EX, tidyTemp},
        {"an extraction's temporary file in a folder extractions write to", extracted.file(".quirelle-q1W2e3"), LOCK_EX,
         [&] { rt::archive::Extract(zip, extracted.path(), {}); }},
        {"a kept layout's unmarked temporary file of earlier builds", layouts.file("9f3a77c0.layout.Ab3xZ9"), LOCK_EX,
         [&] { rt::KeepNewestFiles(layouts.path(), ".layout", 8); }},
        {"a kept layout's marked temporary file", layouts.file("9f3a77c0.layout.quirelle-Ab3xZ9"), LOCK_EX,
         [&] { rt::KeepNewestFiles(layouts.path(), ".layout", 8); }},
        {"an archive member in the temporary folder", temp.file("Book.txt"), LOCK_SH, tidyTemp},
        {"a compiled book's temporary file", books.file("out.brn.quirelle-Ab3xZ9"), LOCK_EX, compile},
        {"a file of the user's beside a compiled book", books.file("out.brn.backup"), LOCK_EX, compile, false},
        {"another file of the user's beside a compiled book", books.file("out.brn.old123"), LOCK_EX, compile, false},
    };
    for (const Kind& kind : kinds) {
        for (const bool held : {false, true}) {
            SCOPED_TRACE(std::string(kind.what) + (held ? ", held" : ", held by nobody"));
            WriteBytes(kind.file, "left by a process");
            std::optional<OtherProcessHolding> holder;
            if (held) {
                holder.emplace(kind.file, kind.lock);
                ASSERT_TRUE(holder->held());
            }
            kind.tidy();
            EXPECT_EQ(Exists(kind.file), held || !kind.ours);
            holder.reset();
            QFile::remove(QString::fromStdString(kind.file));
        }
    }
    EXPECT_EQ(ReadBytes(extracted.file("a.txt")), "a member");
    EXPECT_TRUE(Exists(books.file("out.brn")));
}

// The member of the book a reader opened from an archive is held by that
// reader: no tidy takes it. Once the reader opens another member it lets the
// first one go, and that one is tidied away. The book stays known by its
// archive.
TEST(TidyRule, TheReaderHoldsTheArchiveMemberOfItsBook)
{
    rt::SetProgramFolder(QUIRELLE_BIN_DIR);
    ScriptedInteraction user;
    user.AcknowledgeMessages(true);
    TempDir dir, temp;
    ResetReaderOptions();
    Options().TempFolder = temp.path();
    reader::SetProgramCommandLine("");
    reader::ReaderState state;
    FakeReaderWindow window;
    const auto load = [&](const std::string& path) {
        window.currentFile = path;
        reader::LoadFile(state, window, path);
    };
    MakeZip(dir.file("first.zip"), {{"First.txt", "The first book."}});
    MakeZip(dir.file("second.zip"), {{"Second.txt", "The second book."}});

    load(dir.file("first.zip"));
    ASSERT_TRUE(window.bookLoaded);
    EXPECT_EQ(window.currentFile, dir.file("first.zip"));
    EXPECT_EQ(reader::RemoveStaleSaveFiles({}, temp.path()), 0);
    EXPECT_TRUE(Exists(temp.file("First.txt")));
    EXPECT_FALSE(OtherProcessHolding(temp.file("First.txt"), LOCK_EX).held()) << "no other process removes it";

    load(dir.file("second.zip"));
    EXPECT_EQ(window.currentFile, dir.file("second.zip"));
    EXPECT_NE(window.bookText.find("The second book."), std::string::npos);
    EXPECT_FALSE(Exists(temp.file("First.txt")));
    EXPECT_TRUE(Exists(temp.file("Second.txt")));
    ResetReaderOptions();
}

} // namespace
