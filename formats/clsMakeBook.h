#pragma once
// The book writer: compiles a book text into the encoded text of a .brn or .bfl
// book and either writes it to the record's output file or hands it back in
// CompiledText. A file is written to a temporary file beside it and renamed
// over the old book only once the whole text is written.
#include <functional>
#include <string>

#include "formats/clsBookDetails.h"
#include "platform/RtError.h"

// A failure of MakeBookFile: the original number and description, with the
// source "MakeBookFile".
class MakeBookError : public rt::RtError {
public:
    MakeBookError(const rt::RtError& e, std::string source)
        : rt::RtError(e.number(), e.description()), source_(std::move(source)) {}
    const std::string& source() const noexcept { return source_; }

private:
    std::string source_;
};

class clsMakeBook {
public:
    using ProgressHandler = std::function<void(short CUrrent, short Max, const std::string& msg)>;

    ProgressHandler Progress;

    // Raises MakeBookError when a step fails; steps after it do not run.
    void MakeBookFile(clsBookDetails& BookDetails);

private:
    void RaiseProgress(short current, const std::string& msg);
};

// A book text (formats/BookText.h) as the writer's raw text: each break
// token becomes the compiled books' own line end, character 200 and a blank,
// which reading the compiled book turns back into the break token
// (clsBIN::EndMarkedLines). Left as break tokens, the lines would be joined by
// the reformatting every compiled book goes through when it is read.
std::string RawTextOfBookText(std::string bookText);

// The runtime's conversion of a text to a Boolean: "True"/"False" in any case,
// or a number (0 is False). Raises 13 for anything else, the empty text included.
bool TextToBoolean(const std::string& text);
