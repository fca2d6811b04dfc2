#pragma once
// The language service's work on windows: translating a window's texts
// through the table, after putting it into the substitute font, and the list
// box of the languages. Kept apart from cSharedLang, which needs no window.
#include <cstdint>
#include <string>

class QListWidget;
class QWidget;
class cSharedLang;

namespace lang {

// Switches a window showing any language, and the table, to language
// LanguageIndex (0 = English).
void Localise(cSharedLang& Lang, QWidget* MainForm, std::int16_t LanguageIndex);
// Applies the substitute font, then translates the window's title and the
// texts of its controls with the current table.
void TranslateForm(cSharedLang& Lang, QWidget* aForm);
// "English" followed by every language title found.
void FillLanguageList(cSharedLang& Lang, QListWidget* aList);
// Selects the entry whose text is LanguageID (the last of several); entry 0
// when nothing ends up selected.
void SetListToSelected(const std::string& LanguageID, QListWidget* lstLanguages);

} // namespace lang
