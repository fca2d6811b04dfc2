#pragma once
// The settings dialog: the four page colours (paper, ink, search highlight,
// page numbers) edited with three colour bars and shown in a sample, plain or
// textured paper and which texture, the speed of the animated page turn or
// instant turns, the four page borders, the extra line spacing, and whether
// the desktop is hidden behind the reader.
//
// The dialog works on copies. The caller sets the borders and the spacing,
// loads the dialog (Form_Load), gives it the texture thumbnails, draws the
// sample and shows it modally; afterwards it reads the change flags and the
// values. OK checks every number first and commits nothing while one is
// refused; then it commits the colours, the instant turn and the texture to
// the reader options and hands the rest back in the public values (the
// caller keeps them). Cancel and the close box commit nothing.
//
// The stub reader (older library form) has no line spacing and no desktop
// backdrop: those controls are hidden and their values left as they came.
#include <QDialog>
#include <QImage>

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "engine/PagePaper.h"

class PictureBox;
class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QScrollBar;

class frmSettings : public QDialog {
    Q_OBJECT
public:
    // DefaultPaperColour and DefaultInkColour: the system's window colours
    // that "Default Colours" puts back (0x00BBGGRR).
    frmSettings(uint32_t DefaultPaperColour, uint32_t DefaultInkColour, QWidget* parent = nullptr);
    ~frmSettings() override;

    // ---- public values: the caller sets the first seven before Form_Load and
    // reads them and the flags after the dialog has closed ----
    PagePaper Paper;                    // the page colours and texture, the highlight and page number colours
    double SentenceSpacingPercent = 10; // percent of the line height
    float LeftBorder = 400;             // twips
    float RightBorder = 400;
    float TopBorder = 300;
    float BottomBorder = 550;
    bool BlankDesktop = false;  // the desktop is hidden behind the reader
    bool bCancel = false;       // closed by Cancel or the close box
    bool ChangedBorder = false; // OK stored a border other than its in-value
    bool ChangedSpacing = false; // OK stored another spacing

    // Answers whether a page keeps a text column wider than nothing and at
    // least one line with these borders (twips) and spacing (percent); OK
    // refuses the values when it answers false. Unset: every value fits.
    std::function<bool(double left, double right, double top, double bottom, double spacing)> LeavesSpaceForText;
    // Called by OK once it has handed the values back, before the dialog
    // hides: the caller puts the look chosen on its window while the dialog
    // is still up, so that the window shows the new look from its first
    // frame after the dialog and never the old one. Unset: nothing.
    std::function<void()> Chosen;

    // ---- controls ----
    QGroupBox* Frame2;
    QGroupBox* Frame1;
    QRadioButton* optPaper;
    QRadioButton* optInk;
    QRadioButton* optHL;
    QRadioButton* optPageNum;
    QLabel* Label1_5;
    QLabel* Label1_3;
    QLabel* Label1_4;
    QScrollBar* HSRed;
    QScrollBar* HSGreen;
    QScrollBar* HSBlue;
    PictureBox* PicSample;
    QPushButton* cmdDefaults;
    QGroupBox* Textures;
    std::array<QFrame*, 4> shapeTexture{};
    std::array<QLabel*, 4> picTexture{};
    QCheckBox* chkTextured;
    QCheckBox* chkBlankDesktop;
    QGroupBox* Frame4;
    QLineEdit* txtPageSweepWidth;
    QLabel* Label7;
    QCheckBox* chkInstant;
    QGroupBox* Frame3;
    QLineEdit* txtTopBorder;
    QLabel* Label6;
    QLineEdit* txtLeftBorder;
    QLabel* Label3;
    QLineEdit* txtRightBorder;
    QLabel* Label4;
    QLineEdit* txtBottomBorder;
    QLabel* Label5;
    QPushButton* cmdDefaultBorders;
    QGroupBox* Frame5;
    QComboBox* cmbSpacing;
    QLabel* Label2;
    QPushButton* cmdDefaultSentenceSpacing;
    QPushButton* cmdCancel;
    QPushButton* cmdOK;

    // Fills the controls from the public values and the reader options; the
    // sample is drawn from the first DisplaySample on.
    void Form_Load();
    // Thumbnail i (0 to 3) shows picture; the sample takes its texture from it.
    void SetThumbnail(int i, const QImage& picture);
    // Draws the sample: paper (textured while "Textured Paper" is ticked),
    // normal text, highlighted text and page numbers in the working colours.
    void DisplaySample();

    // ---- handlers ----
    void Option_Click();
    void HSRed_Change();
    void HSGreen_Change();
    void HSBlue_Change();
    void cmdDefaults_Click();
    void picTexture_Click(int Index);
    void chkTextured_Click();
    void chkInstant_Click();
    void cmdDefaultBorders_Click();
    void cmdDefaultSentenceSpacing_Click();
    void cmdOK_Click();
    void cmdCancel_Click();

    // The working colours and texture (-1 plain paper, 0 to 3 the tiles).
    uint32_t NewPaperColour = 0;
    uint32_t NewInkColour = 0;
    uint32_t NewHLColour = 0;
    uint32_t NewPNColour = 0;
    int32_t NewTextureNum = -1;

    // The shortest text that the runtime's Val (rt::Val, which reads the
    // boxes) reads back as the same number.
    static std::string NumberText(double value);
    static std::string NumberText(float value);

protected:
    void closeEvent(QCloseEvent* event) override;
    // The Esc key.
    void reject() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The working colour of the selected option; nullptr when none is selected.
    uint32_t* SelectedColour();
    void SetScrollBars();
    void SetColour(const char* component, int value);
    void SetTexture(int32_t n);
    void ShowSampleTexture();
    // Shows a refused number's message; the dialog stays open.
    void Refuse(const std::string& message);
    void HideAndPump();

    const uint32_t defaultPaper_;
    const uint32_t defaultInk_;
    std::array<QImage, 4> thumbnails_;
    // The reader's texture when the dialog opened.
    int32_t openedTexture_ = -1;
    bool bLoading = true;
};
