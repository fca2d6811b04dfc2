#pragma once
// Spell checking of a text box against seven word lists in the folder Dict:
// the user's own Custom.txt and six lists of the published 12dicts
// collection, which the user downloads and unpacks there. Every word that no
// list knows is given a colour of the caller's choosing. The lists are
// loaded on first use and kept for the object's life.
#include <QTextEdit>

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "spare/cDict.h"

class cSharedSpell {
public:
    static constexpr int kLists = 7;
    // The list files in lookup order; 0 is the user's own list, the only one
    // written, and does not count towards DictAvailable.
    static constexpr std::array<const char*, kLists> kListFiles = {
        "Custom.txt", "2of12inf.txt", "5desk.txt", "2of4brif.txt", "2of12.txt", "6of12.txt", "3esl.txt"};
    // Where the user finds the 12dicts lists.
    static constexpr const char* kWordListPage = "https://prdownloads.sourceforge.net/wordlist/";

    // dictFolder: the folder of the lists; "" is the folder Dict in the data folder.
    explicit cSharedSpell(std::string dictFolder = {});

    const std::string& DictFolder() const { return dictFolder_; }

    // Sets the lists up on first use; true when a published list holds words.
    bool DictAvailable();
    // Numbers and dates are correct; otherwise the word, then the word with
    // every "'s" removed, is looked up in the lists in order.
    bool WordOK(const std::string& word);
    // Loads the seven lists afresh; true when a published list holds words.
    bool InitDict();
    // Adds the word to the user's own list and its file. Fails (error 91)
    // when there is no Dict folder and so no list.
    void AddWordToCustomDict(const std::string& word);
    // Every character that cannot belong to a word becomes a blank, in place;
    // the length stays, so positions still match the box.
    void CleanUpScene(std::string& StringToClean);
    // Gives the whole text FGColour, then every misspelt word Spellingcolour
    // (colours 0x00BBGGRR). Keeps the caret, gives the box the focus. Force
    // has no effect. Nothing happens while no published list is installed.
    void SpellCheckRichText(QTextEdit* txtMain, bool Force, std::uint32_t FGColour, std::uint32_t Spellingcolour);
    // Tells the user how to install the lists, unless they are installed.
    void ShowInstructions();

private:
    void SaveCaret(QTextEdit* box);
    void RestoreCaret(QTextEdit* box);
    bool FoundInLists(const std::string& word);

    std::string dictFolder_;
    bool initialised_ = false;
    std::unique_ptr<std::array<cDict, kLists>> dicts_;
    bool listsAvailable_ = false;
    std::int32_t savedCaret_ = 0;
};
