#pragma once
// The font picker: a modal window that lets the user choose a font by name,
// from the recommended fonts (a scan of the installed fonts, kept in the
// settings) or from every installed family, with a preview of the name
// written in that font. Made once at start-up, hidden between uses.
#include <QDialog>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/Variant.h"

class PictureBox;
class QListWidget;
class QPushButton;
class QRadioButton;
class cSHAREDSettings;

class frmFontSel : public QDialog {
    Q_OBJECT
public:
    // settings: the reader's store (Quirelle.ini); it keeps ShowAllFonts, Fonts and Font1..FontN.
    explicit frmFontSel(cSHAREDSettings& settings, QWidget* parent = nullptr);
    ~frmFontSel() override;

    // Shows the picker with DefaultFont selected when the list holds it and
    // vCurrentSize (a number or a text holding one) as the preview size.
    // Returns the selected entry after OK ("" when none was selected), else DefaultFont.
    std::string PickFont(const std::string& DefaultFont, const rt::Variant& vCurrentSize);

    // The page's paper and ink (0x00BBGGRR) the preview is drawn in; black
    // (0) leaves the box's own colour. The caller sets them before PickFont.
    uint32_t PaperColour = 0;
    uint32_t InkColour = 0;

    QListWidget* lstFonts;
    PictureBox* PicPreview;
    QRadioButton* optShowAll;
    QRadioButton* optShowRecommended;
    QPushButton* cmdCancel;
    QPushButton* cmdRescan;
    QPushButton* cmdOK;

    void Form_Load();
    void cmdOK_Click();
    void cmdCancel_Click();
    void cmdRescan_Click();
    void optShowAll_Click();
    void optShowRecommended_Click();
    void lstFonts_Click();

    void ScanRecommendedFonts();
    void FillFontList();
    void ShowFontPreview();
    void EraseFontsFromSettings();

    bool ShowAllMode() const { return showAllMode_; }
    std::int32_t PreviewSize() const { return previewSize_; }
    const std::string& ChosenFont() const { return chosenFont_; }
    // True between loading and a close from the title bar.
    bool IsLoaded() const { return loaded_; }

    // The recommended fonts among the installed ones, in their order: the
    // names the picker always recommends and, for a well-known face that is
    // not installed, the installed face made to its metrics.
    static std::vector<std::string> RecommendedAmong(const std::vector<std::string>& installed);
    // Where the scan reads the installed font families (tests install a fixed list).
    using FontSource = std::function<std::vector<std::string>()>;
    static void SetFontSourceForTests(FontSource source);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void HideAndPump();
    // Puts the list in alphabetical order, letter case aside.
    void SortList();
    std::int32_t StoredFontCount();

    cSHAREDSettings& settings_;
    std::string chosenFont_;
    bool showAllMode_ = false;
    std::int32_t previewSize_ = 0;
    bool loaded_ = false;
    bool hiddenLoad_ = false; // the load made with the window, before anything shows
};
