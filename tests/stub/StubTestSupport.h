#pragma once
// E-book programs for the stub reader's tests: a copy of the built stub
// program, the two markers and a compiled book. The markers are built here
// at run time too, so this test program never holds them as 8-bit text.
#include <gtest/gtest.h>

#include <string>

#include "support/ScriptedInteraction.h"
#include "support/TempDir.h"

// A marker from its 16-bit form.
std::string Narrow(const char16_t* text);
std::string HeaderMarker();
std::string BookMarker();

// The book writer's compiled form of a book text.
std::string Compiled(const std::string& text);
// A plain book text of numbered paragraphs, each holding word.
std::string Paragraphs(int count, const std::string& word);

// The built stub program's bytes.
const std::string& StubProgram();
// Writes the stub program followed by tail as an executable file; its path.
std::string WriteProgram(const std::string& path, const std::string& tail);
// The markers and the compiled book, as the e-book builder appends them.
std::string AppendedBook(const std::string& text);

// A program folder of its own: the text library copied from the build's.
void CopyTextLibrary(const std::string& folder);

// A window test of the stub reader and the reader beside it: a desktop data
// folder of its own (no file types reach the user's), the process end
// counted instead of run, the reader's automatic update check off (its
// timer would ask its first-run question 5 s after a start, or not, as the
// machine's speed has it), a user who acknowledges every message; after
// the test, every switch and store the start-ups touch is put back.
class StubWindowTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    TempDir xdg;
    TempDir dir;
    ScriptedInteraction user;
    int ended = 0;
};
