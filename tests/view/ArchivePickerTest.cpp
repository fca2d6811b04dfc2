// The archive member picker: rows, grey members and what the caller reads.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <algorithm>
#include <functional>

#include "view/frmZipContents.h"
#include "platform/Cp1252.h"
#include "platform/Interaction.h"
#include "support/ScriptedInteraction.h"

namespace {

// Folder that FillList prefixes to each member name to make the path a row stands for.
const std::string kBase = "/tmp/Quirelle";

rt::Collection<std::string> Names(std::initializer_list<const char*> names)
{
    rt::Collection<std::string> c;
    for (const char* n : names)
        c.Add(n);
    return c;
}

// The path stored in a row's user data: what choosing the row hands back, and empty for a grey
// row.
std::string Tag(frmZipContents& f, int row)
{
    return cp1252::FromQString(f.ListView1->topLevelItem(row)->data(0, Qt::UserRole).toString());
}

// A grey row is one drawn in the foreground colour 128,128,128, as members that cannot be chosen
// are.
bool Grey(frmZipContents& f, int row)
{
    return f.ListView1->topLevelItem(row)->foreground(0).color() == QColor(128, 128, 128);
}

TEST(ArchivePicker, BooksAndGreyRows)
{
    frmZipContents f;
    // Only b.jpg turns grey. Rows show the file name alone (deep/dir/n.rtf as n.rtf) while the tag
    // keeps the folders, and p.ht stays black.
    f.FillList(kBase, Names({"a.txt", "b.jpg", "c.pdb", "x.Htm", "README", "deep/dir/n.rtf", "p.ht"}));
    ASSERT_EQ(f.ListView1->topLevelItemCount(), 7);
    struct Row {
        std::string text, tag;
        bool grey;
    } rows[] = {
        {"a.txt", kBase + "/a.txt", false},
        {"b.jpg", "", true},
        {"c.pdb", kBase + "/c.pdb", false},
        {"x.Htm", kBase + "/x.Htm", false},
        {"README", kBase + "/README", false},
        {"n.rtf", kBase + "/deep/dir/n.rtf", false},
        {"p.ht", kBase + "/p.ht", false}, // a piece of a listed extension
    };
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(cp1252::FromQString(f.ListView1->topLevelItem(i)->text(0)), rows[i].text);
        EXPECT_EQ(Tag(f, i), rows[i].tag) << i;
        EXPECT_EQ(Grey(f, i), rows[i].grey) << i;
    }
    // Filling the list already chooses the first row, with no click.
    EXPECT_EQ(f.SelectedFile, kBase + "/a.txt");
}

TEST(ArchivePicker, WhatTheCallerReadsAfterEachWayOut)
{
    {
        frmZipContents f;
        f.FillList(kBase, Names({"a.txt", "b.jpg"}));
        // Clicking a grey row and pressing OK chooses nothing and hides the window.
        f.ListView1_ItemClick(f.ListView1->topLevelItem(1));
        f.cmdOK_Click();
        EXPECT_EQ(f.SelectedFile, "");
        EXPECT_FALSE(f.isVisible());
    }
    {
        frmZipContents f;
        f.FillList(kBase, Names({"a.txt", "b.txt"}));
        // A click sets SelectedFile at once, and Cancel then clears it.
        f.ListView1_ItemClick(f.ListView1->topLevelItem(1));
        EXPECT_EQ(f.SelectedFile, kBase + "/b.txt");
        f.cmdCancel_Click();
        EXPECT_EQ(f.SelectedFile, "");
    }
    {
        frmZipContents f;
        f.FillList(kBase, Names({"a.txt", "b.txt"}));
        f.show();
        f.ListView1_ItemClick(f.ListView1->topLevelItem(1));
        // A double click on the chosen row keeps the choice and closes the window.
        f.ListView1_DblClick();
        EXPECT_FALSE(f.isVisible());
        EXPECT_EQ(f.SelectedFile, kBase + "/b.txt");
    }
    {
        frmZipContents f;
        f.FillList(kBase, Names({"a.txt"}));
        f.show();
        // Closing from the title bar clears the first row, which FillList had chosen.
        f.close();
        EXPECT_EQ(f.SelectedFile, "");
    }
}

// Each row hands back its own member, whatever its file name: two rows of
// one file name from two folders of the archive are two members; a grey row,
// Cancel and Escape hand back none.
TEST(ArchivePicker, EachRowHandsBackItsOwnMember)
{
    frmZipContents f;
    f.FillList(kBase, Names({"a/book.txt", "cover.jpg", "b/Book.TXT", "c/other.txt"}));
    // SelectedIndex counts members from 1 in archive order, so the first row is member 1 and 0
    // means no member.
    EXPECT_EQ(f.SelectedIndex, 1);
    // The rows of members that share a file name show their folders too.
    const char* shown[] = {"a/book.txt", "cover.jpg", "b/Book.TXT", "other.txt"};
    // book.txt and Book.TXT count as one file name whatever their case, so both keep their
    // folders. other.txt is alone and loses its folder.
    for (int row = 0; row < 4; ++row)
        EXPECT_EQ(f.ListView1->topLevelItem(row)->text(0).toStdString(), shown[row]);
    const struct {
        int row;
        long member;
    } rows[] = {{2, 3}, {0, 1}, {1, 0}};
    // Rows map to members by list position: row 2 is b/Book.TXT, member 3, and row 1 is the grey
    // cover.jpg, member 0.
    for (const auto& r : rows) {
        f.ListView1_ItemClick(f.ListView1->topLevelItem(r.row));
        EXPECT_EQ(f.SelectedIndex, r.member) << "row " << r.row;
    }
    const std::function<void()> ways[] = {[&] { f.cmdCancel_Click(); }, [&] { f.reject(); }};
    for (const auto& way : ways) {
        // Row 2 is chosen again before each way out, so a 0 shows that the way out itself cleared
        // the choice.
        f.ListView1_ItemClick(f.ListView1->topLevelItem(2));
        way();
        EXPECT_EQ(f.SelectedIndex, 0);
    }
}

TEST(ArchivePicker, EmptyListLeavesTheChoiceAlone)
{
    frmZipContents f;
    f.SelectedFile = "before";
    // An empty archive adds no rows and makes no first-row choice, so the staged value stays; the
    // title and column header are set anyway.
    f.FillList(kBase, Names({}));
    EXPECT_EQ(f.ListView1->topLevelItemCount(), 0);
    EXPECT_EQ(f.SelectedFile, "before");
    EXPECT_EQ(f.windowTitle(), "Zip file contents");
    EXPECT_EQ(f.ListView1->headerItem()->text(0), "Filename");
}

// More members than a person can choose from: the first kMostRows are
// listed, and a last grey row says how many more the archive holds.
TEST(ArchivePicker, LongListsAreCutWithANote)
{
    ASSERT_EQ(frmZipContents::kMostRows, 5000);
    struct Case {
        long members;
        std::string note; // "" when nothing is left out
    } cases[] = {
        {5000, ""},
        {5001, "1 more file in this archive is not listed."},
        {100000, "95000 more files in this archive are not listed."},
    };
    for (const Case& c : cases) {
        rt::Collection<std::string> names;
        // Member i lies in folder part(i % 7), so every name stays unique and each row shows only
        // book<i>.txt.
        for (long i = 1; i <= c.members; ++i)
            names.Add("part" + std::to_string(i % 7) + "/book" + std::to_string(i) + ".txt");
        frmZipContents f;
        f.FillList(kBase, names);
        // For 100000 members there are 5000 rows plus one note row, and the note counts 100000 -
        // 5000 = 95000.
        const int shown = static_cast<int>(std::min(c.members, frmZipContents::kMostRows));
        ASSERT_EQ(f.ListView1->topLevelItemCount(), shown + (c.note.empty() ? 0 : 1)) << c.members;
        EXPECT_EQ(cp1252::FromQString(f.ListView1->topLevelItem(shown - 1)->text(0)),
                  "book" + std::to_string(shown) + ".txt");
        // The last listed member is book5000.txt in part2, since 5000 % 7 = 2.
        EXPECT_EQ(Tag(f, shown - 1), kBase + "/part" + std::to_string(shown % 7) + "/book" + std::to_string(shown) + ".txt");
        EXPECT_EQ(f.SelectedFile, kBase + "/part1/book1.txt");
        if (c.note.empty())
            continue;
        EXPECT_EQ(cp1252::FromQString(f.ListView1->topLevelItem(shown)->text(0)), c.note);
        EXPECT_TRUE(Grey(f, shown));
        // Clicking the grey note and then OK clears even the first-row choice.
        f.ListView1_ItemClick(f.ListView1->topLevelItem(shown));
        f.cmdOK_Click();
        EXPECT_EQ(f.SelectedFile, "") << "the note chooses nothing";
    }
}

// Every way to leave without choosing ends as Cancel does: no choice, the
// window hidden and rejected, whether a row was clicked before or the first
// row was still the choice. Escape used to leave the first row chosen.
TEST(ArchivePicker, EscapeAndTheTitleBarDoWhatCancelDoes)
{
    using Way = std::function<void(frmZipContents&)>;
    const struct {
        const char* name;
        Way leave;
    } ways[] = {
        {"Cancel", [](frmZipContents& f) { QTest::mouseClick(f.cmdCancel, Qt::LeftButton); }},
        {"Escape", [](frmZipContents& f) { QTest::keyClick(&f, Qt::Key_Escape); }},
        {"Escape in the list", [](frmZipContents& f) { QTest::keyClick(f.ListView1, Qt::Key_Escape); }},
        {"title bar", [](frmZipContents& f) { f.close(); }},
    };
    for (const auto& way : ways) {
        // A value of -1 keeps FillList's choice of the first row; 0 and 2 click a row first, row 2
        // being in/c.rtf.
        for (const int clicked : {-1, 0, 2}) {
            SCOPED_TRACE(std::string(way.name) + ", row clicked: " + std::to_string(clicked));
            ScriptedInteraction user;
            // The callback runs while ShowModal has the picker open. The cast holds because only
            // this picker is shown modally here.
            user.AnswerModal([&](QDialog& d) {
                auto& picker = static_cast<frmZipContents&>(d);
                if (clicked >= 0)
                    picker.ListView1_ItemClick(picker.ListView1->topLevelItem(clicked));
                // Activation and focus let the key clicks reach the window and the list as a
                // user's keys would.
                picker.activateWindow();
                picker.ListView1->setFocus();
                way.leave(picker);
                EXPECT_FALSE(picker.isVisible()) << "the window itself is left";
            });
            frmZipContents f;
            f.FillList(kBase, Names({"a.txt", "b.exe", "in/c.rtf"}));
            // Every way out must end the modal run as rejected, not accepted.
            EXPECT_EQ(rt::Interaction().ShowModal(f), QDialog::Rejected);
            EXPECT_FALSE(f.isVisible());
            EXPECT_EQ(f.SelectedFile, "");
        }
    }
}

// The user's hand on the shown picker: mouse clicks on rows and buttons.
void ClickRow(frmZipContents& f, int row, bool twice = false)
{
    QTreeWidgetItem* item = f.ListView1->topLevelItem(row);
    // Centre of the row's rectangle, in the viewport coordinates that the mouse events use.
    const QPoint at = f.ListView1->visualItemRect(item).center();
    // A double click begins with an ordinary click.
    QTest::mouseClick(f.ListView1->viewport(), Qt::LeftButton, {}, at);
    // With twice set, the row gets a double click, which chooses the row and closes the window in
    // the cases below.
    if (twice)
        QTest::mouseDClick(f.ListView1->viewport(), Qt::LeftButton, {}, at);
}

TEST(ArchivePicker, ScriptedChoicesOnTheShownWindow)
{
    using Hand = std::function<void(frmZipContents&)>;
    struct Case {
        const char* name;
        Hand hand;
        std::string chosen;
    } cases[] = {
        {"OK at once", [](frmZipContents& f) { QTest::mouseClick(f.cmdOk, Qt::LeftButton); }, kBase + "/a.txt"},
        {"click and OK",
         [](frmZipContents& f) {
             ClickRow(f, 2);
             QTest::mouseClick(f.cmdOk, Qt::LeftButton);
         },
         kBase + "/in/c.rtf"},
        {"double click", [](frmZipContents& f) { ClickRow(f, 2, true); }, kBase + "/in/c.rtf"},
        {"grey and OK",
         [](frmZipContents& f) {
             ClickRow(f, 1);
             QTest::mouseClick(f.cmdOk, Qt::LeftButton);
         },
         ""},
        {"click and Cancel",
         [](frmZipContents& f) {
             ClickRow(f, 2);
             QTest::mouseClick(f.cmdCancel, Qt::LeftButton);
         },
         ""},
        {"title bar", [](frmZipContents& f) { f.close(); }, ""},
    };
    // Each case needs a fresh ScriptedInteraction and picker, since the answer callback captures
    // this case.
    for (const Case& c : cases) {
        ScriptedInteraction user;
        bool shown = false;
        user.AnswerModal([&](QDialog& d) {
            auto& picker = static_cast<frmZipContents&>(d);
            // Records whether the picker was already visible when the scripted user answered.
            shown = picker.isVisible();
            c.hand(picker);
        });
        frmZipContents f;
        f.FillList(kBase, Names({"a.txt", "b.exe", "in/c.rtf"}));
        rt::Interaction().ShowModal(f);
        EXPECT_TRUE(shown) << c.name;
        EXPECT_FALSE(f.isVisible()) << c.name;
        EXPECT_EQ(f.SelectedFile, c.chosen) << c.name;
        // The user must be asked exactly once per run, and the modal question is recorded under
        // the text frmZipContents.
        ASSERT_EQ(user.Asked(QuestionKind::Modal).size(), 1u);
        EXPECT_EQ(user.Asked(QuestionKind::Modal)[0].text, "frmZipContents");
    }
}

} // namespace
