/*
 * Checks the font-family helpers against a real list widget. Filling a list replaces anything
 * already there with the font database's families, in the database's order. The enumeration
 * callback stores a name only up to its first NUL.
 */
#include <QFontDatabase>
#include <QListWidget>

#include <gtest/gtest.h>

#include "core/mSHAREDFillFonts.h"

TEST(FontsTest, ListFontFamiliesReplacesTheListWithEveryFamily)
{
    QListWidget list;
    list.addItem(QStringLiteral("stale"));
    ListFontFamilies(&list);
    const QStringList families = QFontDatabase::families();
    ASSERT_EQ(list.count(), families.size());
    EXPECT_GT(list.count(), 0);
    for (int i = 0; i < list.count(); ++i)
        EXPECT_EQ(list.item(i)->text(), families[i]);
}

TEST(FontsTest, EnumProcCutsAtNulAndGoesOn)
{
    QListWidget list;
    // Thirty-one characters, then a NUL, then trailing bytes that must not reach the list.
    const std::string field = std::string("Abcdefghijklmnopqrstuvwxyz01234") + '\0' + "junk";
    EXPECT_EQ(FontFamilyEnumProc(field, &list), 1);
    ASSERT_EQ(list.count(), 1);
    EXPECT_EQ(list.item(0)->text(), QStringLiteral("Abcdefghijklmnopqrstuvwxyz01234"));
}
