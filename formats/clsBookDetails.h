#pragma once
// One job for the book writer: what to compile and where the result goes.
#include <string>

class clsBookDetails {
public:
    std::string Title;
    std::string Author;
    bool UseBRNMode = false;
    bool UseBFLMode = false;
    std::string BookInputFile;
    std::string BookOutputFile;
    // A Boolean kept as its text ("True" or "False"); the writer converts it back.
    std::string WriteToFile;
    std::string RawText;
    std::string CompiledText;
};
