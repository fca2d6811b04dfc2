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

    // The embedded-book loader; its failures reach the caller.
    void LoadFile(const std::string& Filename) override;
    // Load, and the Load button and menu item where the reader has its chooser.
    void ChooseFile() override;
    void mnuLoad_Click();

    // The reader's commands that the stub does not offer, by control name.
    static const char* const kHiddenCommands[];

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
    void ApplyTextures() override;
    // The welcome page, then the book appended to the program's own file;
    // false for the bare stub, which ends the program.
    bool OpenStartBook() override;
    std::string ExitCaption() override;
    void StartTimers() override;

private:
    // The language submenu's items "English" and "Español" as designed; with
    // no language list behind them they select nothing.
    void BuildDesignedLanguageItems();
};
