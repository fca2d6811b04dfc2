// The calls from the compiled-book reader into the suite's shared text
// services: the entity conversion, the paragraph reformatter and the picture
// list. They stay pass-through until those services are part of the build.
#include "formats/clsBIN.h"

void clsBIN::EntitiesToCharacters(std::string&) {}

void clsBIN::ReformatParagraphs(std::string&) {}

void clsBIN::LoadPictures(const std::string&, std::string&) {}
