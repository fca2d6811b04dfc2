#pragma once
// The stub reader's window: the reader's window (reader/frmMain.h) run in the
// older library form, without the reader's roads for choosing a book, its
// library, catalogue, update and help commands. It starts on the welcome page
// and then shows the book appended to its own program file.
#include <string>

#include "reader/frmMain.h"

class frmStubMain : public frmMain {
public:
    frmStubMain();

    // Start-up; false when the program must end at once (no text library, or
    // the bare stub with no book appended).
    bool Form_Load() override;

    // The embedded-book loader; its failures reach the caller.
    void LoadFile(const std::string& Filename) override;
    // Load, and the Load button and menu item where the reader has its chooser.
    void ChooseFile() override;
    void mnuLoad_Click();

    // The reader's commands that the stub does not offer, by control name.
    static const char* const kHiddenCommands[];

private:
    // The language submenu's items "English" and "Español" as designed; with
    // no language list behind them they select nothing.
    void BuildDesignedLanguageItems();
};
