#pragma once
// Translation of the program's texts into the chosen language. Each language
// is a text file in the folder Languages beside the program: a title line,
// then lines "English text || translation". Loading a language fills a table
// sorted by the English side; GetTranslation looks a text up in it, and the
// window functions (core/cSharedLang_forms.h) rewrite a window's texts through
// it. Until a language is loaded every text comes back unchanged.
#include <cstdint>
#include <string>
#include <vector>

class cSharedLang {
public:
    static cSharedLang& Instance();

    // Title of the language the user chose ("English" for the built-in one);
    // only held here for the caller.
    std::string LangID;
    // Face name every translated window is put into; empty for none.
    std::string FormFontName;

    // Takes another folder holding Languages, when that folder exists.
    void OverrideLanguagePath(const std::string& NewPath);
    std::int16_t LanguageCount();
    // The title of language Index (1-based); raises 9 for an index out of range.
    std::string LanguageTitle(std::int16_t Index);

    // The current language's text for the English text, or the text unchanged.
    std::string GetTranslation(const std::string& aWord);
    // Makes language LanguageNum the table; 0 or less reverts to English.
    void LoadLanguage(std::int16_t LanguageNum);
    // Rebuilds the list of language files and titles from the folder.
    void LoadAllLanguages();
    // Turns the table around, so translated texts map back to English.
    void RevertToEnglish();
    // True when the face is installed; spelling receives the font list's form of it.
    bool FontInstalled(const std::string& name, std::string* spelling = nullptr);

    // Tools for preparing language files (developer mode only): FormsText.txt
    // in the language path collects every text of the loaded windows as
    // "text||text" lines (core/cSharedLang_templates.h); UpdateTemplates
    // completes every language file under LanguagePath with the template's
    // entries it lacks.
    void UpdateTemplates(const std::string& LanguagePath);
    // FormsText.txt in the language path.
    std::string FormsTextFilename();

    // The title of the language the table holds; "English" after a reversal.
    const std::string& LoadedLanguage() const { return loadedLanguage_; }
    // Test seam: forget everything, as a fresh process would.
    void ResetForTests();

private:
    cSharedLang() = default;

    void EnsureInitialised();
    int FindTranslationIndex(const std::string& aWord) const;
    static std::string BeforeBreak(const std::string& line);
    static std::string AfterBreak(const std::string& line);
    void SortCollection();
    std::string LanguageFolder() const;

    bool initialised_ = false;
    std::string languagePath_;
    std::vector<std::string> languageFiles_;
    std::vector<std::string> languageTitles_;
    bool hasTable_ = false;
    // The English text and its translation, kept apart: joined as one text
    // they could not be split again where the English text ends in "|".
    struct Entry {
        std::string english;
        std::string translation;
    };
    std::vector<Entry> table_;
    std::string loadedLanguage_;
    std::vector<std::string> fontCache_;
};
