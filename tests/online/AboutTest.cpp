// The About box: its version line in the full and the stub's build, and the
// links it hands to the desktop.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>

#include "formats/cSharedHTML.h"
#include "online/fSHAREDAbout.h"
#include "platform/AppPaths.h"
#include "platform/LibraryForm.h"
#include "support/ScriptedInteraction.h"

namespace {

// Sets the library form for its own lifetime and puts back the current form when destroyed, so a
// failing assertion cannot leave the older form in place for later tests.
struct UseForm {
    explicit UseForm(LibraryForm form) { rt::SetLibraryForm(form); }
    ~UseForm() { rt::SetLibraryForm(LibraryForm::Current); }
};

// Each case's facts give a name, three version numbers and a description. The full build writes
// "version:" and adds the description in parentheses only when it is not empty; the stub's build
// drops "version:".
TEST(AboutTest, VersionLineVariants)
{
    using Facts = fSHAREDAbout::ProgramFacts;
    struct Case {
        Facts facts;
        bool stub;
        std::string line;
    };
    const Case cases[] = {
        {{"Pressling", 1, 5, 28, ""}, false, "Pressling version: 1.5.28"},
        {{"Pressling", 1, 5, 28, "Book compiler"}, false, "Pressling version: 1.5.28 (Book compiler)"},
        // Numbers are written in full, whatever padding a version resource had (2.03.0105).
        {{"Quirelle", 2, 3, 105, ""}, false, "Quirelle version: 2.3.105"},
        {{"Quirelle", 1, 0, 74, "E-text reader"}, false, "Quirelle version: 1.0.74 (E-text reader)"},
        // The stub's build always has the parentheses, empty or not.
        {{"Quirelle_Stub", 1, 5, 28, ""}, true, "Quirelle_Stub 1.5.28 ()"},
        {{"Quirelle_Stub", 1, 5, 28, "Book"}, true, "Quirelle_Stub 1.5.28 (Book)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(fSHAREDAbout::VersionLine(c.facts, c.stub), c.line);
}

TEST(AboutTest, TheBoxShowsTheRunningProgramAndOpensItsLinks)
{
    // Records the addresses the box opens, instead of handing them to the desktop; Opened reads
    // them back in order.
    ScriptedInteraction user;
    const QString oldName = QCoreApplication::applicationName();
    QCoreApplication::setApplicationName("Pressling");
    // With an empty description, the full build's version line must have no parentheses.
    fSHAREDAbout::SetFileDescription("");
    {
        fSHAREDAbout box;
        EXPECT_FALSE(box.StubBuild());
        EXPECT_EQ(box.windowTitle(), "About Pressling");
        const std::string line = box.lblversion->text().toStdString();
        EXPECT_EQ(line.rfind("Pressling version: ", 0), 0u) << line;
        EXPECT_EQ(line.find('('), std::string::npos) << line;
        EXPECT_EQ(box.cmdNewsSub->text(), "News Widget");
        EXPECT_FALSE(box.cmdNewsSub->toolTip().isEmpty());

        // The link text "#" is ignored: each label opens the box's own address, as the comparisons
        // below show.
        box.Label5->linkActivated("#");
        box.lblMySpace->linkActivated("#");
        box.lblFacebook->linkActivated("#");
        box.cmdNewsSub->click();
        const std::vector<std::string> opened = user.Opened();
        ASSERT_EQ(opened.size(), 4u);
        EXPECT_EQ(opened[0], fSHAREDAbout::WhyFreeAddress());
        // Compares the address's last 1 + ProgramName().size() characters with "?" plus the
        // program name.
        EXPECT_EQ(opened[0].substr(opened[0].size() - std::string("?").size() - rt::ProgramName().size()),
                  "?" + rt::ProgramName());
        EXPECT_EQ(opened[1], fSHAREDAbout::MySpaceAddress());
        EXPECT_EQ(opened[2], fSHAREDAbout::FacebookAddress());
        EXPECT_EQ(opened[3], fSHAREDAbout::NewsWidgetAddress());
        for (const std::string& address : opened) // every link leads to the maker's own site
            EXPECT_EQ(address.rfind(std::string(kMakerWebAddress) + "/", 0), 0u) << address;
    }
    fSHAREDAbout::SetFileDescription("Book compiler for Quirelle");
    {
        fSHAREDAbout box;
        const std::string line = box.lblversion->text().toStdString();
        // 29 is the length of " (Book compiler for Quirelle)": two for " (", 26 for the
        // description, one for ")".
        EXPECT_EQ(line.substr(line.size() - 29), " (Book compiler for Quirelle)") << line;
    }
    // Restored, so later tests see an empty description and the original application name.
    fSHAREDAbout::SetFileDescription("");
    QCoreApplication::setApplicationName(oldName);
}

TEST(AboutTest, TheStubsBuildHasOnlyThePadFilesLink)
{
    ScriptedInteraction user;
    // The older library form is what makes the stub's build.
    UseForm older(LibraryForm::Older);
    fSHAREDAbout box;
    EXPECT_TRUE(box.StubBuild());
    // The stub's build never creates these widgets, so they stay null.
    EXPECT_EQ(box.Label5, nullptr);
    EXPECT_EQ(box.cmdNewsSub, nullptr);
    EXPECT_EQ(box.lblFacebook, nullptr);
    ASSERT_NE(box.lblPadFiles, nullptr);
    EXPECT_EQ(box.lblversion->text().right(3), " ()");
    EXPECT_LT(box.width(), 420);
}

TEST(AboutTest, ExitClosesTheModalBox)
{
    ScriptedInteraction user;
    fSHAREDAbout box;
    int result = -1;
    // Runs while ShowModal holds the box, so result is read before ShowModal returns; clicking
    // Exit must leave it Accepted.
    user.AnswerModal([&](QDialog& shown) {
        EXPECT_EQ(&shown, &box);
        static_cast<fSHAREDAbout&>(shown).cmdExit->click();
        result = shown.result();
    });
    rt::Interaction().ShowModal(box);
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_FALSE(box.isVisible());
}

} // namespace
