/*
 * Fills a list widget with the installed font family names, passing each through the callback,
 * whose answer of 0 would end the walk.
 */
#include "core/mSHAREDFillFonts.h"

#include <QFontDatabase>
#include <QListWidget>

#include "platform/Cp1252.h"

void ListFontFamilies(QListWidget* list)
{
    list->clear();
    for (const QString& family : QFontDatabase::families())
        if (FontFamilyEnumProc(cp1252::FromQString(family), list) == 0)
            break;
}

int FontFamilyEnumProc(const std::string& faceName, QListWidget* list)
{
    // With no NUL, find gives npos and substr keeps the whole name.
    const std::string name = faceName.substr(0, faceName.find('\0'));
    list->addItem(cp1252::ToQString(name));
    return 1;
}
