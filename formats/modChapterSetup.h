#pragma once
// Chapter page breaks: where a long run of empty lines leads into a bold or a
// centred line, the page-break code goes in front of the run, so the chapter
// starts on a new page.
#include <string>

namespace modChapterSetup {

// Changes the book text in place.
void InsertChapterBreaks(std::string& BookText);

} // namespace modChapterSetup
