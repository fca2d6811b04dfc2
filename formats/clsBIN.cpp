/*
 * Turns a BRN or BFL book file into converted text. ConvertFile runs reading, decoding, entity
 * conversion, the final reformatting pass and picture loading in that order, each step under its
 * own guard named after the calling procedure, and reports progress through the optional Progress
 * callback. The book lives in BinString through every step and is moved into ConvertedString at
 * the end, leaving BinString empty. ConvertLoadedBRN runs the later steps on a BinString already
 * filled, and takes pictures from the program folder.
 */
#include "formats/clsBIN.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "core/cSharedLang.h"
#include "formats/cSharedHTML_Replace.h"
#include "formats/modBookMakingSubs.h"
#include "platform/AppPaths.h"
#include "platform/FileSystem.h"
#include "platform/FileTable.h"
#include "platform/Guard.h"
#include "platform/LibraryForm.h"

namespace {

const char* const kModule = "clsBIN";

// The stub logs the shared steps under its older lower-case names.
const char* Name(const char* current, const char* older)
{
    return rt::CurrentLibraryForm() == LibraryForm::Older ? older : current;
}

// Exact replace-all of every non-overlapping occurrence, from the left.
void ReplaceAll(std::string& text, const std::string& find, const std::string& with)
{
    // true asks for exact character codes.
    cHtml::ReplaceAll(text, find, with, true);
}

} // namespace

void clsBIN::RaiseProgress(short current, const char* msg)
{
    // Progress is optional; when set, it gets the step value out of a total of 100 and the
    // translated message.
    if (Progress)
        Progress(current, 100, cSharedLang::Instance().GetTranslation(msg));
}

void clsBIN::ConvertAndLoadBRN(const std::string& Filename, rt::FileReadAhead readAhead)
{
    // Progress values for the four reports that ConvertFile makes, in the order it makes them.
    static const short steps[4] = {20, 30, 60, 80};
    ConvertFile(Filename, std::move(readAhead), "ConvertAndLoadBRN", "Reading BRN file", steps);
}

void clsBIN::ConvertAndLoadBFL(const std::string& Filename, rt::FileReadAhead readAhead)
{
    static const short steps[4] = {10, 50, 70, 90};
    ConvertFile(Filename, std::move(readAhead), "ConvertAndLoadBFL", "Reading file", steps);
}

void clsBIN::ConvertFile(const std::string& filename, rt::FileReadAhead readAhead, const char* procedure,
                         const char* firstMsg, const short (&steps)[4])
{
    auto step = [&](auto&& body) { rt::Guard(procedure, kModule, body); };
    step([&] {
        // Pictures lie beside the book; a bare name means the current folder.
        const size_t cut = filename.find_last_of("/\\");
        // Both separators count: "books/a.bfl" gives "books/", and "a.bfl" gives "./".
        pictureFolder_ = cut == std::string::npos ? std::string("./") : filename.substr(0, cut + 1);
    });
    step([&] { RaiseProgress(steps[0], firstMsg); });
    step([&] { ReadBIN(filename, std::move(readAhead)); });
    step([&] {
        // FileRead, when set, sees the bytes as they were read, before decoding.
        if (FileRead)
            FileRead(BinString);
    });
    step([&] { RaiseProgress(steps[1], "Unpacking"); });
    step([&] { DecodeBIN(); });
    step([&] { RaiseProgress(steps[2], "Reformatting Text"); });
    step([&] { RaiseProgress(steps[3], "Finishing"); });
    step([&] { EntitiesToCharacters(BinString); });
    step([&] { FinalPass(); });
    step([&] { ParseImages(BinString); });
    // The text moves on: a large book is not held twice.
    step([&] { ConvertedString = std::exchange(BinString, {}); });
}

void clsBIN::ConvertLoadedBRN()
{
    pictureFolder_ = rt::ProgramFolder() + "/";
    RaiseProgress(30, "Unpacking");
    DecodeBIN();
    RaiseProgress(50, "Reformatting Text");
    RaiseProgress(80, "Finishing");
    FinalPass();
    ParseImages(BinString);
    ConvertedString = std::exchange(BinString, {});
}

void clsBIN::ReadBIN(const std::string& filename, rt::FileReadAhead readAhead)
{
    int number = 0;
    rt::Guard("ReadBIN", kModule, [&] {
        BinString.clear();
        // Capacity behind the book for its words to be undone over its own bytes.
        const long long size = rt::FileLength(filename);
        // A read-ahead that already holds the file hands its bytes over, and the file is never
        // opened. A negative length counts as 0.
        if (std::optional<std::string> bytes =
                readAhead.Take(filename, CapacityToUndo(static_cast<size_t>(std::max<long long>(size, 0))))) {
            BinString = std::move(*bytes);
            return;
        }
        number = rt::FreeFile();
        rt::Open(number, filename, rt::OpenMode::Binary);
        BinString = rt::ReadAll(number, CapacityToUndo(static_cast<size_t>(std::max<long long>(rt::Lof(number), 0))));
    });
    rt::Guard("ReadBIN", kModule, [&] {
        // number stays 0 when the read-ahead supplied the bytes, so only a file this method opened
        // is closed.
        if (number && rt::IsOpen(number))
            rt::Close(number);
    });
}

void clsBIN::DecodeBIN()
{
    rt::Guard(Name("DecodeBIN", "sub decodebin"), kModule,
              [&] { modBookMakingSubs::DecodeText(BinString); });
}

void clsBIN::FinalPass()
{
    auto step = [&](auto&& body) { rt::Guard(Name("FinalPass", "sub finalpass"), kModule, body); };
    step([&] { ReformatParagraphs(BinString); });
    step([&] { EndMarkedLines(BinString); });
}

// Example: "a", character 200, a blank and "b" become "a", a blank, a line end, a blank and "b".
void clsBIN::EndMarkedLines(std::string& text)
{
    // Character 200 and a blank end a line in compiled books.
    ReplaceAll(text, std::string(1, char(200)) + " ", " \n ");
}

void clsBIN::ParseImages(std::string& LoadedString)
{
    // Uses the picture folder set at the start of the conversion, so it must run after that.
    rt::Guard(Name("ParseImages", "sub parseimages"), kModule,
              [&] { LoadPictures(pictureFolder_, LoadedString); });
}
