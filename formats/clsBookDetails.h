#pragma once
// One job for the book writer: what to compile and where the result goes.
#include <optional>
#include <string>

#include "platform/UserNamedPath.h"

class clsBookDetails {
public:
    std::string Title;
    std::string Author;
    bool UseBRNMode = false;
    bool UseBFLMode = false;
    std::string BookInputFile;
    std::string BookOutputFile;
    // BookOutputFile as the user named it (the compiler's output field): only
    // then may the book replace a file of that name; without it the book is
    // written only where the name is free.
    std::optional<rt::UserNamedPath> NamedOutput;
    // A Boolean kept as its text ("True" or "False"); the writer converts it back.
    std::string WriteToFile;
    std::string RawText;
    std::string CompiledText;
};
