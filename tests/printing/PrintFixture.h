#pragma once
// A print dialog on a book of numbered sections, one section a page, with a
// recording printer or the PDF printer, and a user who answers from a script.
#include <QLineEdit>
#include <QRadioButton>

#include <memory>
#include <string>

#include "core/cSHAREDSettings.h"
#include "files/RuntimePrinter.h"
#include "formats/BookText.h"
#include "platform/AppPaths.h"
#include "printing/RecordingPrintDevice.h"
#include "printing/cSharedPrinter.h"
#include "printing/frmPrintBook.h"
#include "support/ScriptedInteraction.h"
#include "support/TempDir.h"

// Sections "Section1 ..." to "Sectionn ...", a page break between two.
inline std::string SectionBook(int sections)
{
    std::string text;
    for (int i = 1; i <= sections; ++i) {
        if (i > 1) {
            text += booktext::kBreakToken;
            text += booktext::kPageBreak;
            text += booktext::kBreakToken;
        }
        text += "Section" + std::to_string(i) + " opens with a few words on its page.";
    }
    return text;
}

inline void RemoveDataFile(const std::string& name) { std::remove((rt::DataFolder() + "/" + name).c_str()); }

class PrintFixture {
public:
    PrintFixture()
    {
        cSHAREDSettings::ResetForTests();
        cSharedPrinter::Instance().ResetForTests();
        RemoveDataFile("PageSet.ini");
        user.AcknowledgeMessages(true);
    }
    ~PrintFixture() { RemoveDataFile("PageSet.ini"); }

    // Opens a dialog on the recording printer (or the system's, pdf true).
    frmPrintBook& Open(const std::string& text, const std::string& bookFile = "/books/Tale.txt", bool pdf = false)
    {
        dialog = std::make_unique<frmPrintBook>(nullptr, pdf ? nullptr : &device);
        dialog->ShowPrintForm(text, bookFile);
        return *dialog;
    }
    // Closes the dialog as its Exit button does.
    void Close()
    {
        dialog->cmdExit_Click();
        dialog.reset();
    }

    ScriptedInteraction user;
    RecordingPrintDevice device;
    std::unique_ptr<frmPrintBook> dialog;
};
