#pragma once
// The reader's loader of Palm database books: the conversion with its status
// lines, the HTML services for a text that holds markup, and the reformatter.
#include <string>

class clsPDBConv;

class clsPDB {
public:
    std::string ConvertedString;
    // True when the conversion reported one of its tested failures.
    bool ErrorOccurred = false;

    void ConvertAndLoad(const std::string& Filename);

private:
    void PDB_Progress(const std::string& Message, int Count, int Current);
    void PDB_Error(const std::string& Message);
};
