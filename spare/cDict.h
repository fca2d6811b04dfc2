#pragma once
// One word list: a text file of one word a line, held in memory as a keyed
// set so that a word is looked up without regard to case, and grown at run
// time (a new word goes into memory and onto the end of the file at once).
// The file is never rewritten, only appended to.
#include <cstdint>
#include <string>

#include "platform/Collection.h"

class cDict {
public:
    // True once a load has left at least one word in the list.
    bool Available = false;

    // Reads the file's lines as words (each whole line, unaltered; empty
    // lines add nothing). ClearFirst drops the words held before; otherwise
    // the file's words join them. A missing or empty file leaves the words
    // as they were and is only noted in the action trail.
    void LoadDict(const std::string& Filename, bool ClearFirst);
    // The list holds the word, letter case ignored.
    bool WordExists(const std::string& word);
    // Adds a word the list does not hold yet, in memory and as a new last line
    // of the list's file (created when missing). Nothing before the first load.
    void AddNewWord(const std::string& word);
    // The file name given to the last LoadDict; "" before the first.
    const std::string& Filename() const { return filename_; }
    // Words held after the last load of a file that had words.
    std::int32_t WordCount() const { return wordCount_; }

private:
    rt::ColRef<std::string> words_;
    std::int32_t wordCount_ = 0;
    std::string filename_;
};
