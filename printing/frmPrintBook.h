#pragma once
// The "Book Printing" dialog: prints the open book on paper. The reader hands
// it the book text and file (ShowPrintForm) and shows it modally. Inside, the
// user chooses printer, paper, orientation, sides, layout, font, margins,
// footer numbering, alignment, page range and copies, switches between the
// Paperback and Fit To Page profiles of page settings, loads, saves or resets
// the print settings, looks at a schematic view of the sheet, repaginates the
// book for the printer and prints it one page a side, two-up or as a booklet.
//
// Sources by concern: frmPrintBook.cpp (window, controls, handlers),
// frmPrintBook_settings.cpp (settings files and profiles),
// frmPrintBook_geometry.cpp (measures, repagination, sheet view, range),
// frmPrintBook_jobs.cpp (the three jobs, footer numbers, pictures).
#include <QDialog>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/PageTable.h"
#include "engine/clsPrintPage.h"
#include "engine/clsReindex.h"
#include "printing/Imposition.h"
#include "printing/PrintGeometry.h"
#include "platform/Removal.h"
#include "platform/UserNamedPath.h"

class QButtonGroup;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class cSHAREDSettings;
class PrintDevice;
class SheetPicture;

class frmPrintBook : public QDialog, private clsReindex::Events, private clsPrintPage::Events {
public:
    // device: the printer to work on (not owned); nullptr is the system's.
    explicit frmPrintBook(QWidget* parent = nullptr, PrintDevice* device = nullptr);
    ~frmPrintBook() override;

    // The font picker the dialog's "Font" button asks: (font name, size text)
    // gives the chosen name (the given one when cancelled). The reader hands
    // in its own; without one the system's font dialog is asked.
    using FontPicker = std::function<std::string(const std::string& font, const std::string& size)>;
    void SetFontPicker(FontPicker picker) { pickFont_ = std::move(picker); }

    // Sets the dialog up for the book: BodyText its text, vBookfilename its file.
    void ShowPrintForm(std::string BodyText, std::string vBookfilename);

    // ---- operations the dialog's parts share ----
    void SetToA4();
    void SetToA5();
    void SetToLetter();
    void SetLandscape();
    void SetPortrait();
    void SelectSavedPrinter();
    void ShowSettingsCaption();
    void DebugLog(const std::string& text);
    void SetMode(bool paperback);
    void ReadSettings();
    void StoreSettings();
    void ReadPrinterValues();
    double MaxSentenceLengthInCM();
    double LineHeight();
    int32_t LinesPerPage();
    double SentenceSpacing();
    void Reindex();
    void DisplayPages();
    void DisplayPageRange();
    void PrintNormal(int32_t FirstPage, int32_t LastPage);
    void PrintDuplexedTwoUp(int32_t FirstPage, int32_t LastPage);
    void PrintBooklet(int32_t FirstPage, int32_t LastPage);
    void PrintPageNumber(int32_t PageNumber, double TextLeft, bool FrontSide);

    // ---- handlers ----
    void cmdPrint_Click();
    void cmdReindex_Click();
    void cmdChoosePrinter_Click();
    void cmdFont_Click();
    void cmdFlip_Click();
    void cmdLoadSettings_Click();
    void cmdSaveSettings_Click();
    void cmdDefaultSettings_Click();
    void cmdExit_Click();
    void optPaperback_Click();
    void optFitToPage_Click();
    void optOneSide_Click();
    void optPageRange_Click();
    void optAllPages_Click();
    void txtFirstPage_GotFocus();
    void txtLastPage_GotFocus();

    // ---- controls ----
    SheetPicture* picLeft;
    SheetPicture* picRight;
    QPushButton* cmdFlip;
    QRadioButton *optA4, *optA5, *optLetter;
    QRadioButton *optDuplex, *optOneSide;
    QRadioButton *optTwoUp, *optBooklet, *optFullPage;
    QRadioButton *optPaperback, *optFitToPage;
    QRadioButton *optJustified, *optRagged;
    QRadioButton *optLandscape, *optPortrait;
    QRadioButton *optPageRange, *optAllPages;
    QLineEdit *txtFirstPage, *txtLastPage;
    QLabel *lblFirstPage, *lblLastPage;
    QLineEdit *txtLeftPageLM, *txtLeftPageRM, *txtTop, *txtBottom;
    QLineEdit *txtPageOffset, *txtBackPageOffset, *txtLineSpacing, *txtFooter, *txtNumberFrom;
    QLineEdit *txtPAHeight, *txtPAWidth, *txtLinesPerPage;
    QCheckBox* chkSuppressAfter;
    QLineEdit* txtLastNumber;
    QPushButton* cmdChoosePrinter;
    QLabel* lblCurrentPrinter;
    QPushButton* cmdReindex;
    QLabel* lblStatus;
    QPushButton* cmdFont;
    QLabel* lblSelectedFont;
    QLineEdit* txtFontSize;
    QLineEdit* txtCopies;
    QCheckBox* chkDebug;
    QPushButton *cmdLoadSettings, *cmdSaveSettings, *cmdDefaultSettings;
    QPushButton *cmdExit, *cmdPrint;

    // ---- state, readable by tests ----
    const PageTable& Pages() const { return pages_; }
    const std::string& PrintSettingsFile() const { return printSettingsFile_; }
    cSHAREDSettings& Settings() { return *printSettings_; }
    const PageFormat& CurrentPageFormat() const { return currentPageFormat_; }
    bool Reindexing() const { return bReindexing_; }
    bool JobRunning() const { return jobRunning_; }
    bool ShowingFront() const { return showingFront_; }
    PrintDevice& Device() { return *device_; }
    printing::PrintGeometry& Geometry() { return *geometry_; }
    // The dialog's values of the settings.
    bool PaperbackMode() const { return paperbackMode_; }
    int PaperType() const { return paperType_; }
    int PageLayout() const { return pageLayout_; }
    bool PrintJustify() const { return printJustify_; }
    bool Indented() const { return indented_; }
    bool HideHigherNumbers() const { return hideHigherNumbers_; }
    int32_t LastPageNumToPrint() const { return lastPageNumToPrint_; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // clsReindex::Events
    void CurrentPage(int32_t CurrentLoc) override;
    void FinishedReindex() override;
    // clsPrintPage::Events
    void AddImage(int32_t PageIndex, int32_t ImageIndex, float LeftBorder, int32_t LineNumber) override;

    void BuildControls();
    void Form_Load();
    void Form_Unload();
    // True (and nothing happens) while a repagination or a job runs.
    bool Refused() const;
    std::string PageText(int32_t page) const;
    imposition::Positions HalfPositions();
    double TopY();
    // Carries a plan out on the printer; debug writes log lines instead.
    void RunPlan(const imposition::Plan& plan, const char* procedure, bool debug, bool perSideSetup);
    void SetUpSide(const char* procedure);
    void PaperAgain();
    void ChooseSettingsFile();
    // Records a failure of one of the dialog's steps.
    template <class F>
    void Step(const char* procedure, F&& body);
    template <class F>
    void JobStep(const char* procedure, F&& body);
    // The numeric readings of the fields.
    static double Lead(const QLineEdit* field);
    static std::string Text(const QLineEdit* field);
    static void SetText(QLineEdit* field, const std::string& text);

    std::unique_ptr<PrintDevice> ownDevice_;
    PrintDevice* device_ = nullptr;
    std::unique_ptr<printing::PrintGeometry> geometry_;
    std::unique_ptr<cSHAREDSettings> printSettings_;
    std::unique_ptr<clsReindex> cReindex_;
    std::unique_ptr<clsPrintPage> pagePrinter_;
    FontPicker pickFont_;
    QButtonGroup *paperGroup_, *sidesGroup_, *layoutGroup_, *profileGroup_, *alignGroup_, *orientGroup_, *rangeGroup_;

    std::string bookText_;
    std::string bookFileName_;
    std::string printSettingsFile_;
    // printSettingsFile_ as the user named it in the Load or Save dialog:
    // then, and only then, a file outside the program's own may be replaced.
    std::optional<rt::UserNamedPath> printSettingsNamed_;
    // Why the settings file may be replaced by a save (platform/Removal.h).
    rt::ReplaceReason PrintSettingsReason() const;
    bool paperbackMode_ = true;
    std::string keyPrefix_ = "PB_";
    int paperType_ = 9;
    int pageLayout_ = 2;
    bool printJustify_ = true;
    bool indented_ = true;
    bool hideHigherNumbers_ = false;
    int32_t lastPageNumToPrint_ = 0;
    bool showingFront_ = true;
    bool bReindexing_ = false;
    bool jobRunning_ = false;
    bool unloaded_ = false;
    PageTable pages_;
    PageFormat currentPageFormat_;
};
