#pragma once
// The stub reader's window: the reader's window (reader/frmMain.h) run in the
// older library form, without the reader's entry points for choosing a book,
// its library, catalogue, update and help commands. It starts on the welcome
// page and then shows the book appended to its own program file.
#include <cstdint>
#include <string>

#include "reader/frmMain.h"

class frmStubMain : public frmMain {
public:
    frmStubMain();

    // The embedded-book loader; its failures reach the caller.
    void LoadFile(const std::string& Filename) override;
    // Load, and the Load button and menu item where the reader has its chooser.
    void ChooseFile() override;
    void mnuLoad_Click();

    // The reader's commands that the stub does not offer, by control name.
    static const char* const kHiddenCommands[];

    // The embedded book is no file of the bookmark store: its place is held
    // here while the program runs, so that a new pagination (after a resize,
    // a font change, new page borders) comes back to the passage shown, as
    // the reader's bookmark brings it back. It starts at nothing, so each
    // start shows the first page. Other files keep their bookmarks.
    int32_t retrievebookmark(const std::string& file) override;
    void storebookmark(const std::string& file, int32_t position) override;

protected:
    // The start-up steps the stub does its own way (frmMain's Form_Load runs them).
    const char* StartupProcedure() const override;
    void ShowStartupStatus(const std::string& text) override;
    void HideUnofferedCommands() override;
    void RemoveStaleSaves() override;
    void RemoveStaleMoves() override;
    void SetUpLanguages() override;
    void MakeCatalogueBrowser() override;
    void RegisterFileTypes() override;
    bool ReadCommandLine() override;
    void LoadRecentFiles() override;
    // The welcome page, then the book appended to the program's own file;
    // false for the bare stub, which ends the program.
    bool OpenStartBook() override;
    std::string ExitCaption() override;
    void StartTimers() override;

private:
    int32_t embeddedPlace_ = 0;
    // The language submenu's items "English" and "Español" as designed; with
    // no language list behind them they select nothing.
    void BuildDesignedLanguageItems();
};
