#pragma once
// The compiled-book reader: turns a .brn or .bfl book, or compiled text that
// the caller has placed in BinString (the embedded book of an e-book program),
// into book text. One object serves one conversion; no step reports a failure
// to the caller: failures are logged and the conversion runs on.
#include <functional>
#include <string>

#include "platform/FileReadAhead.h"

class clsBIN {
public:
    // The capacity a book file of fileSize bytes is read with behind them:
    // its words are undone over its own bytes and that capacity.
    static size_t CapacityToUndo(size_t fileSize) { return fileSize; }

    // Progress(CUrrent, Max, msg): Max is always 100; msg is already translated.
    using ProgressHandler = std::function<void(short CUrrent, short Max, const std::string& msg)>;

    std::string ConvertedString;
    std::string KeyString;
    std::string BinString;
    ProgressHandler Progress;
    // Told each status line of the reformatting (translated); none: it tells nothing.
    std::function<void(const std::string& text)> ReformatLine;
    // Told a book file's bytes once they are read, before they are decoded.
    std::function<void(const std::string& file)> FileRead;

    // Converts the compiled text already in BinString; pictures are looked for
    // in the program folder. Entities are left for the caller.
    void ConvertLoadedBRN();
    // A book file; its bytes are those of its read ahead when it has one.
    void ConvertAndLoadBRN(const std::string& Filename, rt::FileReadAhead readAhead = {});
    void ConvertAndLoadBFL(const std::string& Filename, rt::FileReadAhead readAhead = {});

    // The folder pictures were looked for in, ending in its separator.
    const std::string& PictureFolder() const { return pictureFolder_; }

    // The steps a decoded compiled text takes: its entities as characters;
    // character 200 and a blank ending a line.
    static void EntitiesToCharacters(std::string& text);
    static void EndMarkedLines(std::string& text);

private:
    void RaiseProgress(short current, const char* msg);
    void ConvertFile(const std::string& filename, rt::FileReadAhead readAhead, const char* procedure,
                     const char* firstMsg, const short (&steps)[4]);
    void ReadBIN(const std::string& filename, rt::FileReadAhead readAhead);
    void DecodeBIN();
    void FinalPass();
    void ParseImages(std::string& LoadedString);

    // The suite's text services this reader hands its text to (clsBIN_services.cpp).
    void ReformatParagraphs(std::string& text) const;
    static void LoadPictures(const std::string& folder, std::string& text);

    std::string pictureFolder_;
};
