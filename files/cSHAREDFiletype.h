#pragma once
// One file as the listings describe it: name, folder, sizes and dates, and
// optionally its whole text.
#include <cstdint>
#include <string>

class cSHAREDFiletype {
public:
    std::string strFilenameOnly;
    // The folder that holds the file, ending in a separator.
    std::string strPathOnly;
    // The folder relative to the root of a recursive listing, ending in a
    // separator; empty at the root and outside recursive listings.
    std::string strRelativePath;
    double dFileCreateDate = 0; // local time
    double dFileModDate = 0;    // local time
    // Size in bytes; files of 2 GB and more report INT32_MAX.
    std::int32_t lFileSize = 0;
    // The whole file's text, only after ReadFileWithContent.
    std::string strContent;

    std::string PathPlusFile() const { return strPathOnly + strFilenameOnly; }
    std::string RelativePathPlusFile() const { return strRelativePath + strFilenameOnly; }
    // Fills name, folder, dates and size from a file; raises 53 when it is missing.
    void ReadFile(const std::string& Filename);
    // ReadFile, then the whole text of the file.
    void ReadFileWithContent(const std::string& Filename);
};
