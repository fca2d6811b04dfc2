#pragma once
// Palm database e-books (.pdb, .prc): the record table of the container, read
// with every offset checked, and the text records behind record 0 unpacked,
// stored or PalmDOC-compressed, into ConvertedString.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "formats/PalmDocDecompressor.h"
#include "platform/FileReadAhead.h"

class clsPDBConv {
public:
    // The text of the last conversion; emptied when ConvertFile starts.
    std::string ConvertedString;
    // The folder (ending in the separator) of the last conversion's file once
    // its head was read; emptied when ConvertFile starts.
    std::string BookFolder;

    // Events: a status message, and one of the four tested failures just before
    // ConvertFile returns false (the message already translated).
    std::function<void(const std::string& Message, int Count, int Current)> Progress;
    std::function<void(const std::string& Message)> Error;
    // A file of a type this reader does not know, not Quiet: the message that
    // tells the user, "Sorry, I don't recognise PDB format" and the type (its
    // printable characters, any other byte a "?"). Without a handler the
    // conversion shows it in a message box itself.
    std::function<void(const std::string& Message)> Refused;

    // How the text begins, told once the records are checked and before the
    // whole text is unpacked: the first records unpacked quietly, at least
    // Wanted bytes of text and less than all of it, NULs left out as the
    // whole text leaves them out; and whether the whole text holds a "<".
    struct TextStart {
        std::string Text;
        bool HoldsTag = false;
    };
    std::function<void(const TextStart& start)> TextBegun;
    size_t Wanted = 0;


    // True when the text was unpacked. Quiet: no message box is shown. The
    // type is read from the file's head first: a file of a type that is
    // refused is not read further, and its read ahead is cancelled before
    // the refusal is told. The whole file's bytes are those of its read ahead
    // when it has one. Once the head is read, its folder is kept (BookFolder).
    bool ConvertFile(const std::string& Filename, bool Quiet, rt::FileReadAhead readAhead = {});

    // True when the file's head names a type this reader does not open, which
    // ConvertFile refuses from the head alone. A file too short for a head, or
    // that cannot be read, is not refused here (ConvertFile says why).
    static bool HeadRefused(const std::string& Filename);

    // The big-endian number the bytes hold; Unsigned false reads two's complement.
    double BytesToNum(const std::vector<unsigned char>& ByteArray, bool Unsigned);

private:
    void RaiseProgress(const std::string& message, int count, int current);
    void RaiseError(const std::string& message);
    // Unpacks one compressed record into the output buffer at the output position.
    void DecompressAndSave(std::string_view record, palmdoc::OutputBuffer& output);
    // Tells how a record's unpacking ended, when it ended early.
    void ReportRecordEnd(palmdoc::RecordEnd end);
};
