#pragma once
// One call per file selection: each member makes a selection object, runs
// one dialog and returns the chosen path as one text ("" after a cancel).
#include <string>

#include "platform/Collection.h"

class cSharedFileSelect {
public:
    static cSharedFileSelect& Instance();

    // The folder the user picked, starting in PathString; PathString after a cancel.
    std::string GetPath(const std::string& PathString);
    // A file of DefaultPath, filtered by FileMask when it is not "", under the
    // name FilterName when one is given.
    std::string GetFile(const std::string& DefaultPath, const std::string& FileMask,
                        const std::string& FilterName = "");
    // As GetFile, titled Prompt, starting in DefaultFile's folder.
    std::string AskForFilename(const std::string& Prompt, const std::string& DefaultFile,
                               const std::string& DefaultExtension);
    // The output file; the pattern's extension is appended when the name holds it nowhere.
    std::string GetOutputFilename(const std::string& Prompt, const std::string& DefaultPath,
                                  const std::string& DefaultFile, const std::string& Filepattern);
    // The full paths of every chosen file; empty after a cancel.
    rt::Collection<std::string> GetFiles(const std::string& Directory, const std::string& FileMask);

private:
    cSharedFileSelect() = default;
};
