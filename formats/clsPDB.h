#pragma once
// The reader's loader of Palm database books: the conversion with its status
// lines, the HTML services for a text that holds markup, and the reformatter.
#include <string>

#include "formats/LoadReport.h"
#include "formats/clsPDBConv.h"

class clsPDB {
public:
    std::string ConvertedString;
    // True when the conversion reported one of its tested failures.
    bool ErrorOccurred = false;
    // True when the conversion gave up on the file (clsPDBConv::ConvertFile
    // answered false).
    bool GaveUp = false;
    // The message for the user when the conversion refused the file's type
    // (clsPDBConv::Refused), shown by the caller; empty otherwise.
    std::string Refusal;
    // The book's folder once the conversion read the file's head
    // (clsPDBConv::BookFolder); empty otherwise.
    std::string BookFolder;
    // Handed to the conversion (clsPDBConv::TextBegun and Wanted).
    std::function<void(const clsPDBConv::TextStart& start)> TextBegun;
    size_t Wanted = 0;

    // The file's bytes are those of its read ahead when it has one. Its
    // steps tell the load's report, the reformatting's only their status lines.
    void ConvertAndLoad(const std::string& Filename, rt::FileReadAhead readAhead = {},
                        const bookloaders::LoadReport& report = {});

private:
    void PDB_Progress(const bookloaders::LoadReport& report, const std::string& Message, int Count, int Current);
    void PDB_Error(const bookloaders::LoadReport& report, const std::string& Message);
};
