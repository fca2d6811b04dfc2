#pragma once
// Fills a list box with the face names of every installed font family.
#include <string>

class QListWidget;

// Empties the list and adds every family name in the font database's order.
void ListFontFamilies(QListWidget* list);
// Adds one face name (cut before any NUL) to the list; answers 1 to go on.
int FontFamilyEnumProc(const std::string& faceName, QListWidget* list);
