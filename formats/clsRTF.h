#pragma once
// RTF books: the document's plain text (our RTF reader in place of the rich
// text box), its paragraphs then reformatted. A failure is passed on to the
// caller, which ends the load.
#include <functional>
#include <string>

#include "formats/LoadReport.h"
#include "platform/FileReadAhead.h"

// The converter that stands where the hidden rich-text window stood: it turns
// an RTF file into its plain text, paragraphs ended by CR LF. A file it cannot
// read gives an empty text and is logged.
class frmRTF {
public:
    // Told the document's bytes once they are read, before they are converted.
    std::function<void(const std::string& source)> SourceRead;

    // The file's bytes are those of its read ahead when it has one.
    std::string LoadRTF(const std::string& Filename, rt::FileReadAhead readAhead = {});
    // True when the last LoadRTF could not read the file or the document.
    bool GaveUp = false;
};

class clsRTF {
public:
    std::string ConvertedString;
    // Handed to the converter (frmRTF::SourceRead).
    std::function<void(const std::string& source)> SourceRead;

    // The document's plain text made, in place, as the reformatter takes it: every line end
    // ends a paragraph and is written as an empty line, the blanks in front
    // of it dropped. Each line end's result depends only on the text before
    // it, so a text cut after a line end gives how the whole text begins.
    // A long text is done in segments in parallel: as many as its length
    // calls for, or this many (1: whole).
    static void EndParagraphsWithEmptyLines(std::string& text, size_t segments = 0);

    // Sets ConvertedString; raises the failure's number again to the caller.
    // The file's bytes are those of its read ahead when it has one. Its steps
    // and the reformatting's tell the load's report their status lines.
    void ConvertAndLoad(const std::string& Filename, rt::FileReadAhead readAhead = {},
                        const bookloaders::LoadReport& report = {});
    // True when the converter could not read the file or the document
    // (frmRTF::GaveUp): ConvertedString is then empty.
    bool GaveUp = false;
};
