// The printer utility: the printer choice in the system's print dialog, the
// printer remembered before the first choice, and the dialog's "Choose
// Printer" button.
#include <gtest/gtest.h>

#include <QLabel>

#include "PrintFixture.h"
#include "files/cSHAREDcDlg.h"
#include "support/LogText.h"

namespace {

class PrinterUtility : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The runtime printer in effect before the test is kept here so that TearDown can put it
        // back, because every test replaces it through SetPrinter.
        before = rt::Printer();
        rt::SetPrinterNamesForTests({"Office Laser", "Home Inkjet", "LASERJET Upstairs"});
        rt::RuntimePrinter office;
        office.DeviceName = "Office Laser";
        rt::SetPrinter(office);
        // The shared printer is reset only after "Office Laser" becomes current, so each test
        // starts with nothing remembered and that name as the printer the dialog opens on.
        cSharedPrinter::Instance().ResetForTests();
    }
    void TearDown() override
    {
        rt::SetPrinterNamesForTests({});
        rt::SetPrinter(before);
        cSharedPrinter::Instance().ResetForTests();
    }
    // The user picks printer name in the print dialog (or cancels with "").
    void Pick(const std::string& name, std::string* startedOn = nullptr)
    {
        // This scripts the next print dialog. The callback records the printer the dialog opened
        // on, then writes the answer in its place. An empty name returns false, which the code
        // treats as Cancel.
        user.AnswerPrint([name, startedOn](rt::PrintSettings& s) {
            if (startedOn)
                *startedOn = s.printerName;
            s.printerName = name;
            return !name.empty();
        });
    }

    ScriptedInteraction user;
    rt::RuntimePrinter before;
};

} // namespace

TEST_F(PrinterUtility, TheFirstChoiceRemembersThePrinterCurrentBeforeIt)
{
    cSharedPrinter& p = cSharedPrinter::Instance();
    std::string startedOn;
    Pick("Home Inkjet", &startedOn);
    p.SelectPrinter(nullptr, "Book", "");
    EXPECT_EQ(startedOn, "Office Laser");
    EXPECT_EQ(rt::Printer().DeviceName, "Home Inkjet");
    // A second choice must not replace the remembered printer, so RememberedPrinterName still
    // gives the printer that was current before the first choice.
    Pick("LASERJET Upstairs");
    p.SelectPrinter(nullptr, "Book", "");
    EXPECT_EQ(rt::Printer().DeviceName, "LASERJET Upstairs");
    EXPECT_EQ(p.RememberedPrinterName(), "Office Laser");
    p.RestoreDefaultPrinter();
    EXPECT_EQ(rt::Printer().DeviceName, "Office Laser");
}

TEST_F(PrinterUtility, APartOfTheNamePreselectsThePrinterAndCancelRaises24000)
{
    cSharedPrinter& p = cSharedPrinter::Instance();
    std::string startedOn;
    Pick("", &startedOn);
    try {
        // "laser" occurs, with case ignored, in both "Office Laser" and "LASERJET Upstairs". The
        // test expects the dialog to open on "Office Laser", the first match in the installed
        // list.
        p.SelectPrinter(nullptr, "Book", "laser");
        FAIL() << "no error";
    } catch (const cDlgError& e) {
        // A cancelled choice raises number 24000 with source "SelectPrinter" and a description
        // that starts with "Cancelled".
        EXPECT_EQ(e.number(), 24000);
        EXPECT_EQ(e.source(), "SelectPrinter");
        EXPECT_EQ(e.description().rfind("Cancelled", 0), 0u);
    }
    EXPECT_EQ(startedOn, "Office Laser");
    EXPECT_EQ(p.Preselected(), "Office Laser");
    // Cancelling leaves the printer as it was.
    EXPECT_EQ(rt::Printer().DeviceName, "Office Laser");

    Pick("", &startedOn);
    // "jet" first matches "Home Inkjet", which comes before "LASERJET Upstairs" in the list, so
    // the dialog opens there. The current printer does not change.
    EXPECT_THROW(p.SelectPrinter(nullptr, "Book", "jet"), cDlgError);
    EXPECT_EQ(startedOn, "Home Inkjet");
    EXPECT_EQ(rt::Printer().DeviceName, "Office Laser");
    Pick("");
    EXPECT_THROW(p.SelectPrinter(nullptr, "Book", "plotter"), cDlgError);
    // No installed name contains "plotter", so nothing is preselected.
    EXPECT_EQ(p.Preselected(), "");
}

TEST_F(PrinterUtility, RestoreBeforeAnyStoreChangesNothing)
{
    cSharedPrinter::Instance().RestoreDefaultPrinter();
    EXPECT_EQ(rt::Printer().DeviceName, "Office Laser");
    EXPECT_FALSE(cSharedPrinter::Instance().PrinterRemembered());
}

TEST_F(PrinterUtility, ChoosePrinterShowsTheNewDeviceAndCancelChangesNothing)
{
    PrintFixture f;
    frmPrintBook& d = f.Open(SectionBook(2), "/books/Tale.txt", true);
    EXPECT_EQ(d.lblCurrentPrinter->text().toStdString(), "Office Laser");
    const std::string log = LogText();
    f.user.AnswerPrint([](rt::PrintSettings&) { return false; });
    // On Cancel the label keeps the current printer and nothing new is written to the log.
    d.cmdChoosePrinter_Click();
    EXPECT_EQ(d.lblCurrentPrinter->text().toStdString(), "Office Laser");
    EXPECT_EQ(LogText(), log);
    f.user.AnswerPrint([](rt::PrintSettings& s) {
        s.printerName = "Home Inkjet";
        // These are the dialog's answers. The checks below expect them to be overwritten on the
        // chosen printer.
        s.orientation = 1;
        s.paperSize = 1;
        return true;
    });
    d.cmdChoosePrinter_Click();
    EXPECT_EQ(d.lblCurrentPrinter->text().toStdString(), "Home Inkjet");
    // The dialog's own paper and orientation go to the chosen printer again.
    EXPECT_EQ(rt::Printer().PaperSize(), 9);
    EXPECT_EQ(rt::Printer().Orientation(), 2);
    f.Close();
    // A stored printer that is not installed is shown and written back, the current one stays.
    WriteBytes(rt::DataFolder() + "/PageSet.ini", "PRINTERNAME,Gone Printer\r\n");
    frmPrintBook& again = f.Open(SectionBook(2), "/books/Tale.txt", true);
    EXPECT_EQ(again.lblCurrentPrinter->text().toStdString(), "Gone Printer");
    EXPECT_EQ(rt::Printer().DeviceName, "Home Inkjet");
    f.Close();
    // The stored name of the printer that is not installed is written back to PageSet.ini
    // unchanged.
    EXPECT_NE(ReadBytes(rt::DataFolder() + "/PageSet.ini").find("PRINTERNAME,Gone Printer\r\n"), std::string::npos);
}
