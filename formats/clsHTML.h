#pragma once
// HTML books: the file is read (UTF-8 files transcoded), the head dropped, the
// known formatting turned into book-text codes, picture tags numbered against
// the picture list, the remaining tags stripped, and the paragraphs reformatted.
#include <functional>
#include <string>

#include "formats/LoadReport.h"
#include "platform/FileReadAhead.h"

class clsHTML {
public:
    // Told the whole text once it is read (and transcoded), before it is converted.
    std::function<void(const std::string& text)> TextRead;

    // Reads the file (the bytes of its read ahead when it has one) and
    // returns its book text; empty when it cannot be read. Its steps tell the
    // load's report, the reformatting's only their status lines.
    std::string LoadAndConvert(const std::string& Filename, rt::FileReadAhead readAhead = {},
                               const bookloaders::LoadReport& report = {});
    // True when the last LoadAndConvert gave up: the file could not be read,
    // or its conversion failed.
    bool GaveUp = false;
    // HTML text in memory to book text.
    std::string Convert(std::string StringToConvert, const bookloaders::LoadReport& report = {});

private:
    void ReformatParagraphs(std::string& text, const bookloaders::LoadReport& report);
    void ParseImages(std::string& text);

    std::string sourcePath_ = "./"; // the book's folder, where its pictures are looked for
};
