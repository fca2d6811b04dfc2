#pragma once
// Writes a text's new form back over the text itself, a piece at a time, as
// the text is read: each piece's new form goes where the reading has already
// passed, so a large book is never held twice. A new form longer than the
// room the reading has freed waits in a queue and follows as soon as there
// is room; the queue is only ever as long as the text has grown so far.
#include <cstddef>
#include <string>
#include <string_view>

class InPlacePieces {
public:
    explicit InPlacePieces(std::string& text) : text_(text) {}

    // Puts the new form of the piece that ends at readEnd (the text before
    // readEnd has been read and may be written over). made may lie inside
    // the text itself, in the piece just read.
    void Put(std::string_view made, size_t readEnd);
    // Ends the writing: the text is its new form, the queue's rest appended.
    void Finish();

private:
    std::string& text_;
    std::string waiting_;
    size_t waitingAt_ = 0;
    size_t written_ = 0;
};
