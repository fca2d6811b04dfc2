#pragma once
// Translation of the program's texts into the chosen language. Until a
// language is loaded every text comes back unchanged.
#include <string>

class QWidget;

class cSharedLang {
public:
    static cSharedLang& Instance();

    // The current language's text for the English text, or the text unchanged.
    std::string GetTranslation(const std::string& aWord);
    // Replaces a window's captions, tool tips and texts by their translations.
    void TranslateForm(QWidget* aForm);

private:
    cSharedLang() = default;
};
