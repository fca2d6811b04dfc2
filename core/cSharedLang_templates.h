#pragma once
// The language service's tools on windows, for whoever prepares language
// files (developer mode only; elsewhere they write nothing): FormsText.txt in
// the language path (cSharedLang::FormsTextFilename) collects every text of
// the loaded windows as "text||text" lines.
#include <string>

class QWidget;
class cSharedLang;

namespace lang {

// Starts FormsText.txt afresh with the texts of every open window.
void GenerateLanguageTemplate(cSharedLang& Lang);
// Appends one window's texts; an empty Filename means FormsText.txt.
void WriteStrings(cSharedLang& Lang, QWidget* aForm, const std::string& Filename);

} // namespace lang
