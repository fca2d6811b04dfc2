// The print settings: which file the dialog uses, filling the dialog from the
// settings store and the store from the dialog under the active profile
// (keys of the Paperback profile start "PB_", of Fit To Page "FP_"), the
// profile switch, and Load, Save and Default.
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

#include "core/cSHAREDSettings.h"
#include "core/cSharedLang.h"
#include "files/cSharedFileSel.h"
#include "files/cSharedFileSubs.h"
#include "platform/AppPaths.h"
#include "platform/Cp1252.h"
#include "platform/Guard.h"
#include "platform/Interaction.h"
#include "platform/Variant.h"
#include "printing/PrintDevice.h"
#include "printing/PrintSettingsFile.h"
#include "printing/frmPrintBook.h"

namespace {

// Module name that every guard in this file is given alongside its procedure name.
const char* kModule = "frmPrintBook";

// Converts a code-page-1252 string for display in a Qt widget.
QString Q(const std::string& s) { return cp1252::ToQString(s); }

// A stored or default value as its field shows it: a number as the readings
// take it back (see PrintGeometry), a stored text as it was typed.
std::string FieldText(const rt::Variant& value)
{
    return value.IsNumber() ? printing::NumberText(rt::CDbl(value)) : rt::CStr(value);
}

// The defaults of a profile's page settings.
struct ProfileDefaults {
    double bottom, top, left, right, footer;
};
// Compared with Fit To Page, the Paperback profile has a wider right margin and a larger bottom
// margin and footer.
constexpr ProfileDefaults kPaperback{3.5, 1.5, 1.9, 4.8, 2.8};
constexpr ProfileDefaults kFitToPage{1.5, 1.5, 1.9, 1.5, 1};

} // namespace

// Gives the reason passed to SaveSettings. A file the user named counts only while its native path
// still matches the settings file in use, so two spellings of the same path match.
rt::ReplaceReason frmPrintBook::PrintSettingsReason() const
{
    if (printSettingsNamed_ && rt::NativePath(printSettingsNamed_->path()) == rt::NativePath(printSettingsFile_))
        return rt::ReplaceReason::UserNamedTarget(*printSettingsNamed_);
    // The shared file, or the book's own one in the data folder.
    return rt::ReplaceReason::OwnFixedFile;
}

// Clears any user-named file, then picks the book's own settings file in the data folder if it
// exists, telling the user so; otherwise it picks the shared file. The file is chosen before the
// caption is shown and the settings are loaded from it.
void frmPrintBook::ChooseSettingsFile()
{
    printSettingsNamed_.reset();
    const std::string folder = rt::DataFolder();
    const std::string own = printing::BookSettingsFile(folder, bookFileName_);
    if (!own.empty() && cSharedFileSubs::Instance().FileExists(own)) {
        printSettingsFile_ = own;
        rt::Interaction().MsgBox(cSharedLang::Instance().GetTranslation("Using customised settings from ") +
                                     cSharedFileSubs::Instance().FileOnly(own),
                                 rt::vbOKOnly, "");
    } else {
        printSettingsFile_ = printing::SharedSettingsFile(folder);
    }
    ShowSettingsCaption();
    printSettings_->LoadSettings(printSettingsFile_);
}

// The prefix chosen here is put before every profile key that ReadSettings and StoreSettings use.
void frmPrintBook::SetMode(bool paperback)
{
    rt::Guard("SetMode", kModule, [&] {
        paperbackMode_ = paperback;
        keyPrefix_ = paperback ? "PB_" : "FP_";
    });
}

// Fills the dialog from printSettings_. Profile keys carry the current prefix and fall back to
// that profile's defaults. Keys without the prefix, such as justification, offsets, numbering
// start and layout, are shared by both profiles.
void frmPrintBook::ReadSettings()
{
    auto step = [](auto&& body) { rt::Guard("ReadSettings", kModule, body); };
    cSHAREDSettings& s = *printSettings_;
    const ProfileDefaults& d = paperbackMode_ ? kPaperback : kFitToPage;
    auto get = [&](const std::string& key, const rt::Variant& def) { return s.RetrieveSetting(key, def); };
    auto profile = [&](const char* name) { return keyPrefix_ + name; };
    // A test on a stored value that cannot be read counts as met.
    auto test = [&](auto&& condition) {
        try {
            return static_cast<bool>(condition());
        } catch (...) {
            rt::RecordFailure(rt::ToRtError(std::current_exception()), "ReadSettings", kModule);
            return true;
        }
    };

    step([&] { ShowSettingsCaption(); });
    // The stored printer name, or the current device's name when none is stored.
    step([&] { lblCurrentPrinter->setText(Q(rt::CStr(get("PrinterName", device_->DeviceName())))); });
    step([&] { SelectSavedPrinter(); });
    // The paper type defaults to 9. A value of 9 selects A4, 11 selects A5, and any other value
    // selects Letter.
    step([&] { paperType_ = rt::CInt(get("PaperType", 9)); });
    step([&] {
        // The option's own handler sets the printer's paper when the option
        // changes; an option already selected is applied here.
        QRadioButton* option = paperType_ == 9 ? optA4 : paperType_ == 11 ? optA5 : optLetter;
        if (option->isChecked())
            PaperAgain();
        else
            option->setChecked(true);
    });
    step([&] {
        // The layout defaults to 2, which selects landscape. As with paper, an option that is
        // already checked has its handler called directly, since checking it again changes
        // nothing.
        if (test([&] { return rt::CDbl(get("PageLayout", 2)) == 1; })) {
            if (optPortrait->isChecked())
                SetPortrait();
            else
                optPortrait->setChecked(true);
        } else {
            if (optLandscape->isChecked())
                SetLandscape();
            else
                optLandscape->setChecked(true);
        }
    });
    // Indentation is read from the application's shared settings instance, not from
    // printSettings_, so it does not follow the chosen file.
    step([&] { indented_ = rt::CBool(cSHAREDSettings::Instance().sGet("Indented", true)); });
    step([&] { SetText(txtBottom, FieldText(get(profile("FrontBottom"), d.bottom))); });
    step([&] { SetText(txtTop, FieldText(get(profile("FrontTop"), d.top))); });
    step([&] { SetText(txtLeftPageLM, FieldText(get(profile("FrontLeftPageLM"), d.left))); });
    step([&] { SetText(txtLeftPageRM, FieldText(get(profile("FrontLeftPageRM"), d.right))); });
    step([&] { SetText(txtFooter, FieldText(get(profile("Footer"), d.footer))); });
    step([&] { hideHigherNumbers_ = rt::CBool(get(profile("HideHigherNumbers"), false)); });
    step([&] {
        // The limit is read as a whole number with 0 as the default, and shown in its field as
        // that number.
        lastPageNumToPrint_ = rt::CLng(get(keyPrefix_ + "lastpagenumtoprint", 0));
        SetText(txtLastNumber, std::to_string(lastPageNumToPrint_));
    });
    // The checkbox and the enabled state of the limit field both follow the stored hide flag.
    step([&] {
        chkSuppressAfter->setChecked(hideHigherNumbers_);
        txtLastNumber->setEnabled(hideHigherNumbers_);
    });
    step([&] { lblSelectedFont->setText(Q(rt::CStr(get(profile("PrintFontName"), "Times New Roman")))); });
    step([&] { SetText(txtFontSize, FieldText(get(profile("PrintFontSize"), 11))); });
    step([&] {
        printJustify_ = rt::CBool(get("PrintJustify", true));
        (printJustify_ ? optJustified : optRagged)->setChecked(true);
    });
    step([&] { SetText(txtBackPageOffset, FieldText(get("BackVerticalOffset", 1))); });
    step([&] { SetText(txtPageOffset, FieldText(get("PrintPageOffset", -3))); });
    step([&] { SetText(txtNumberFrom, FieldText(get("NumberFrom", 1))); });
    step([&] { SetText(txtLineSpacing, FieldText(get(profile("LineSpacing"), 0.1))); });
    // Two-up wins over full page, and booklet is the fallback. The stored booklet flag is not read
    // here.
    step([&] {
        if (test([&] { return rt::CBool(get("LayoutTwoUp", false)); }))
            optTwoUp->setChecked(true);
        else if (test([&] { return rt::CBool(get("LayoutFullPage", false)); }))
            optFullPage->setChecked(true);
        else
            optBooklet->setChecked(true);
    });
}

// Copies the dialog into printSettings_ under the current profile's prefix. cmdSaveSettings_Click
// follows this with SaveSettings to write the file.
void frmPrintBook::StoreSettings()
{
    auto step = [](auto&& body) { rt::Guard("StoreSettings", kModule, body); };
    cSHAREDSettings& s = *printSettings_;
    auto profile = [&](const char* name) { return keyPrefix_ + name; };
    step([&] { ShowSettingsCaption(); });
    step([&] {
        // Paper type and page layout are stored from the member values, not from the radio
        // buttons, as 16-bit integers.
        s.StoreSetting("PaperType", static_cast<int16_t>(paperType_));
        s.StoreSetting("PageLayout", static_cast<int16_t>(pageLayout_));
    });
    step([&] {
        s.StoreSetting(profile("LastPageNumToPrint"), Text(txtLastNumber));
        // The limit is kept as typed, and the member takes the leading number of the field's text.
        lastPageNumToPrint_ = rt::CLng(rt::Variant(Lead(txtLastNumber)));
    });
    step([&] {
        hideHigherNumbers_ = chkSuppressAfter->isChecked();
        s.StoreSetting(profile("HideHigherNumbers"), hideHigherNumbers_);
    });
    step([&] {
        s.StoreSetting(profile("FrontBottom"), Text(txtBottom));
        s.StoreSetting(profile("FrontTop"), Text(txtTop));
        s.StoreSetting(profile("FrontLeftPageLM"), Text(txtLeftPageLM));
        s.StoreSetting(profile("FrontLeftPageRM"), Text(txtLeftPageRM));
    });
    step([&] {
        s.StoreSetting(profile("PrintFontName"), cp1252::FromQString(lblSelectedFont->text()));
        s.StoreSetting(profile("PrintFontSize"), Text(txtFontSize));
    });
    step([&] { s.StoreSetting("PrintJustify", printJustify_); });
    step([&] {
        s.StoreSetting("BackVerticalOffset", Text(txtBackPageOffset));
        s.StoreSetting("PrintPageOffset", Text(txtPageOffset));
    });
    step([&] {
        s.StoreSetting(profile("Footer"), Text(txtFooter));
        s.StoreSetting(profile("LineSpacing"), Text(txtLineSpacing));
    });
    // All three layout flags are written, at most one of them true.
    step([&] {
        s.StoreSetting("LayoutTwoUp", optTwoUp->isChecked());
        s.StoreSetting("LayoutFullPage", optFullPage->isChecked());
        s.StoreSetting("LayoutBooklet", optBooklet->isChecked());
    });
    step([&] { s.StoreSetting("NumberFrom", Text(txtNumberFrom)); });
    step([&] { s.StoreSetting("PrinterName", cp1252::FromQString(lblCurrentPrinter->text())); });
}

// Only when actually switching from Fit To Page is that profile's dialog state stored under its
// own prefix. Then the prefix changes, the Paperback values are read and the pages are drawn
// again.
void frmPrintBook::optPaperback_Click()
{
    auto step = [](auto&& body) { rt::Guard("optPaperback_Click", kModule, body); };
    step([&] {
        if (!paperbackMode_)
            StoreSettings();
    });
    step([&] { SetMode(true); });
    step([&] { ReadSettings(); });
    step([&] { DisplayPages(); });
}

// This mirrors optPaperback_Click: the Paperback values are kept before switching to the Fit To
// Page keys.
void frmPrintBook::optFitToPage_Click()
{
    auto step = [](auto&& body) { rt::Guard("optFitToPage_Click", kModule, body); };
    step([&] {
        if (paperbackMode_)
            StoreSettings();
    });
    step([&] { SetMode(false); });
    step([&] { ReadSettings(); });
    step([&] { DisplayPages(); });
}

// Cancelling the picker changes nothing. Otherwise the chosen file becomes the settings file, and
// its named file is kept for the save reason. The dialog is then loaded from it and redrawn.
void frmPrintBook::cmdLoadSettings_Click()
{
    if (Refused())
        return;
    cSharedFileSel sel;
    sel.DefaultPath(cSharedFileSubs::Instance().PathOnly(printSettingsFile_));
    sel.Filepattern("*.ini");
    sel.GetFilename();
    if (sel.Cancelled)
        return;
    printSettingsFile_ = sel.SelectedPath + "/" + sel.SelectedFilename;
    printSettingsNamed_ = sel.NamedFile();
    printSettings_->LoadSettings(printSettingsFile_);
    ReadSettings();
    DisplayPages();
}

// StoreSettings runs first so the file gets what the dialog shows now. The caption is refreshed
// even when the user cancels.
void frmPrintBook::cmdSaveSettings_Click()
{
    if (Refused())
        return;
    cSharedFileSel sel;
    sel.DefaultPath(cSharedFileSubs::Instance().PathOnly(printSettingsFile_));
    sel.Filepattern("*.ini");
    sel.GetOutputFile("Save to which file?", cSharedFileSubs::Instance().FileOnly(printSettingsFile_), 0);
    if (!sel.Cancelled) {
        printSettingsFile_ = sel.SelectedPath + "/" + sel.OutputFile;
        printSettingsNamed_ = sel.NamedFile();
        StoreSettings();
        printSettings_->SaveSettings(printSettingsFile_, PrintSettingsReason(), "print settings");
    }
    ShowSettingsCaption();
}

// With every stored value deleted, ReadSettings shows each profile default. Indentation comes from
// a different settings object, so it is left as it was.
void frmPrintBook::cmdDefaultSettings_Click()
{
    if (Refused())
        return;
    printSettings_->DeleteAllSettings();
    ReadSettings();
    DisplayPages();
}
