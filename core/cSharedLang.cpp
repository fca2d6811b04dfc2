#include "core/cSharedLang.h"

cSharedLang& cSharedLang::Instance()
{
    static cSharedLang instance;
    return instance;
}

std::string cSharedLang::GetTranslation(const std::string& aWord) { return aWord; }

void cSharedLang::TranslateForm(QWidget*) {}
