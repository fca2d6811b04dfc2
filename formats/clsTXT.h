#pragma once
// Plain-text books read and reformatted in one object, reporting its two steps
// through StatusChanged and the progress line it is given.
#include <functional>
#include <string>

#include "formats/LoadReport.h"
#include "platform/FileReadAhead.h"

class clsTXT {
public:
    std::string ConvertedString;
    // The line its status texts are printed into (translated), when set.
    std::function<void(const std::string& text)> picProgress;
    // Raised before each of the two steps, with the English text.
    std::function<void(const std::string& text)> StatusChanged;

    void ConvertAndLoad(const std::string& Filename);

    // The two steps of a plain-text load, shared with the loader table's
    // plain-text loader (formats/BookLoaders.h); their failures reach the
    // caller. ReadText: the whole file as book text (a UTF-8 file
    // transcoded), the bytes of its read ahead when it has one.
    // ReformatText: the text through a fresh reformatter, which tells the
    // load's report its steps and asks its stop request between its pieces
    // (clsStripCR); a stop raises bookloaders::LoadStopped.
    static std::string ReadText(const std::string& Filename, rt::FileReadAhead readAhead = {});
    static std::string ReformatText(std::string text, const bookloaders::LoadReport& report = {});
};
