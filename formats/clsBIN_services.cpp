// The calls from the compiled-book reader into the suite's shared text
// services: the entity conversion, the paragraph reformatter and the picture
// list.
#include "formats/clsBIN.h"

#include "formats/cSharedHTML.h"
#include "formats/clsNewImages.h"
#include "formats/clsStripCR.h"

void clsBIN::EntitiesToCharacters(std::string& text) { cSharedHTML::Instance().HtmlToChar(text); }

void clsBIN::ReformatParagraphs(std::string& text) const
{
    text = clsStripCR({.Line = ReformatLine}).Reformat(std::move(text), true);
}

void clsBIN::LoadPictures(const std::string& folder, std::string& text)
{
    clsNewImages& images = clsNewImages::Instance();
    images.ClearAll();
    images.LoadAllImages(folder, text, true);
}
