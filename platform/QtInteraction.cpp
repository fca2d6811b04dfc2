/*
 * Puts the program's dialogs behind IInteraction with Qt widgets: message and input boxes, file,
 * folder, colour, font, print and page-setup dialogs, and the desktop's opener. Text crosses
 * between the code page and QString through Q and S, and paths through QPath and SPath. Each
 * dialog is parented to the active window and run with exec. Colours travel as 0x00BBGGRR words
 * and paper as Windows paper codes. Orientation, print range and duplex travel as small numbers
 * that are mapped into QPrinter before a dialog runs and back out after it is accepted.
 * QtInteraction hands out the one WidgetInteraction.
 */
#include "platform/QtInteraction.h"

#include <QApplication>
#include <QColorDialog>
#include <QDialog>
#include <QFileDialog>
#include <QFontDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPageSetupDialog>
#include <QPageSize>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>

#include <optional>

#include "platform/AppPaths.h"
#include "platform/BlockedCloseFilter.h"
#include "platform/Cp1252.h"
#include "platform/Shell.h"
#include "platform/UnusableName.h"

namespace rt {

namespace {

// Q and S carry code-page strings, the program's text, to Qt and back; paths go through QPath and
// SPath instead, in the file system's spelling.
QString Q(const std::string& text) { return cp1252::ToQString(text); }
std::string S(const QString& text) { return cp1252::FromQString(text); }
QString QPath(const std::string& path) { return QString::fromUtf8(NativePath(path)); }
// A path from a dialog is turned back into the program's spelling by FromNativePath; when that
// gives none, the name's code-page text is used instead.
std::string SPath(const QString& path)
{
    const QByteArray utf8 = path.toUtf8();
    return FromNativePath(std::string(utf8.constData(), utf8.size())).value_or(S(path));
}

// Dialogs are owned by whichever window is active, or by none when the program has no active
// window.
QWidget* Owner() { return QApplication::activeWindow(); }

QString TitleOrProgram(const std::string& title)
{
    return title.empty() ? Q(ProgramName()) : Q(title);
}

// "*.txt" as a pattern Qt matches without regard to case on a case-sensitive system.
QString CaseBlindPattern(const std::string& pattern)
{
    // "*.*" means every file, which Qt spells "*". Otherwise each letter with two cases becomes a
    // bracket of both: "*.txt" becomes "*.[tT][xX][tT]"; digits, dots and stars pass as they are.
    if (pattern == "*.*")
        return QStringLiteral("*");
    QString out;
    for (QChar c : Q(pattern)) {
        if (c.isLetter() && c.toLower() != c.toUpper())
            out += QLatin1Char('[') + c.toLower() + c.toUpper() + QLatin1Char(']');
        else
            out += c;
    }
    return out;
}

QStringList QtNameFilters(const std::string& filter)
{
    QStringList filters;
    for (const FileFilter& entry : ParseFileFilter(filter)) {
        QStringList patterns;
        for (const std::string& p : entry.patterns)
            patterns << CaseBlindPattern(p);
        // Each entry becomes Qt's "description (patterns)" form: "Text files" with "*.txt" gives
        // "Text files (*.[tT][xX][tT])"; RunFileDialog hides the bracketed part.
        filters << Q(entry.description) + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) +
                       QLatin1Char(')');
    }
    return filters;
}

QColor ToQColor(std::uint32_t bgr)
{
    // Colours are stored with red in the low byte: 0x00FF8040 is red 0x40, green 0x80, blue 0xFF.
    // FromQColor packs them back the same way, and alpha is dropped.
    return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF);
}

std::uint32_t FromQColor(const QColor& c)
{
    return static_cast<std::uint32_t>(c.red()) | (static_cast<std::uint32_t>(c.green()) << 8) |
           (static_cast<std::uint32_t>(c.blue()) << 16);
}

QPageSize PageSizeFromCode(int code)
{
    // The code is a Windows paper number, which QPageSize::id maps; a number it does not know
    // gives Custom, and that becomes A4.
    const QPageSize::PageSizeId id = QPageSize::id(code);
    return QPageSize(id == QPageSize::Custom ? QPageSize::A4 : id);
}

int QualityFromResolution(int dpi)
{
    // A positive print quality is the resolution in dots per inch; -4 is the driver's "high".
    return dpi > 0 ? dpi : -4;
}

class WidgetInteraction : public IInteraction {
public:
    int MsgBox(const std::string& prompt, int style, const std::string& title) override
    {
        return ShowMessage(Q(prompt), style, title);
    }

    // For a prompt already in Unicode, which the code page may not spell, so it skips Q.
    int MsgBoxUnicode(const QString& prompt, int style, const std::string& title) override
    {
        return ShowMessage(prompt, style, title);
    }

    int ShowMessage(const QString& prompt, int style, const std::string& title)
    {
        QMessageBox box(Owner());
        box.setWindowTitle(TitleOrProgram(title));
        box.setText(prompt);
        // A message may name an address or a file to take elsewhere: its text can be selected and copied.
        box.setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        // An icon code other than these four leaves the box without an icon.
        switch (MsgBoxIcon(style)) {
        case vbCritical: box.setIcon(QMessageBox::Critical); break;
        case vbQuestion: box.setIcon(QMessageBox::Question); break;
        case vbExclamation: box.setIcon(QMessageBox::Warning); break;
        case vbInformation: box.setIcon(QMessageBox::Information); break;
        default: break;
        }
        // Buttons are added in the order MsgBoxButtonResults lists them, each paired with the
        // result it answers, so a click maps back to the result without Qt's StandardButton
        // values.
        const auto results = MsgBoxButtonResults(style);
        std::vector<std::pair<QAbstractButton*, MsgBoxResult>> buttons;
        for (MsgBoxResult r : results) {
            QMessageBox::StandardButton sb = QMessageBox::Ok;
            switch (r) {
            case vbOK: sb = QMessageBox::Ok; break;
            case vbCancel: sb = QMessageBox::Cancel; break;
            case vbAbort: sb = QMessageBox::Abort; break;
            case vbRetry: sb = QMessageBox::Retry; break;
            case vbIgnore: sb = QMessageBox::Ignore; break;
            case vbYes: sb = QMessageBox::Yes; break;
            case vbNo: sb = QMessageBox::No; break;
            }
            buttons.emplace_back(box.addButton(sb), r);
        }
        // The default-button number counts from 1: 2 picks the second button added. A 0 wraps to a
        // huge size_t, which fails the check like a number past the buttons, and then no default
        // is set here.
        const size_t def = static_cast<size_t>(MsgBoxDefaultButton(style) - 1);
        if (def < buttons.size())
            box.setDefaultButton(static_cast<QPushButton*>(buttons[def].first));
        // Escape is bound to each button whose result equals MsgBoxEscapeResult for this style.
        const int escape = MsgBoxEscapeResult(style);
        for (auto& [button, r] : buttons)
            if (r == escape)
                box.setEscapeButton(button);
        if (style & vbSystemModal)
            box.setWindowModality(Qt::ApplicationModal);
        // A box that only informs does not keep the user from closing a
        // window behind it: the close answers the box as its OK does, and the
        // window closes once the box is gone. A question waits for its answer.
        std::optional<BlockedCloseFilter> closeBehind;
        // Only a box whose sole button is OK gets the close filter, and only when the display
        // reports its close atoms; the filter clicks OK, so exec returns with vbOK answered.
        if (results == std::vector<MsgBoxResult>{vbOK})
            if (const std::optional<CloseAtoms> atoms = DisplayCloseAtoms())
                closeBehind.emplace(box, *atoms, [ok = buttons.front().first] { ok->click(); });
        box.exec();
        for (auto& [button, r] : buttons)
            if (box.clickedButton() == button)
                return r;
        // Reached when the box closes without any of its buttons clicked; UnansweredResult decides
        // what that counts as for this style.
        return UnansweredResult(style);
    }

    std::string InputBox(const std::string& prompt, const std::string& title,
                         const std::string& defaultText) override
    {
        bool ok = false;
        const QString text = QInputDialog::getText(Owner(), TitleOrProgram(title), Q(prompt),
                                                   QLineEdit::Normal, Q(defaultText), &ok);
        // A cancelled box and an empty entry both answer an empty string, so callers cannot tell
        // them apart.
        return ok ? S(text) : std::string();
    }

    FileDialogResult OpenFile(const FileDialogRequest& request) override
    {
        return RunFileDialog(request, false);
    }

    FileDialogResult SaveFile(const FileDialogRequest& request) override
    {
        return RunFileDialog(request, true);
    }

    std::string ChooseFolder(const std::string& title, const std::string& initialFolder) override
    {
        const QString folder = QFileDialog::getExistingDirectory(Owner(), Q(title), QPath(initialFolder));
        // Qt answers an empty folder when the dialog is cancelled, and that is passed on as an
        // empty string.
        return folder.isEmpty() ? std::string() : SPath(folder);
    }

    ColorResult ChooseColor(ColorRequest& request) override
    {
        // The sixteen custom colours are loaded from the request before the dialog opens. They are
        // written back after it closes, accepted or not, so the caller's list keeps the user's
        // edits.
        for (int i = 0; i < 16; ++i)
            QColorDialog::setCustomColor(i, ToQColor(request.customColors[static_cast<size_t>(i)]));
        QColorDialog dialog(ToQColor(request.initial), Owner());
        if (!request.title.empty())
            dialog.setWindowTitle(Q(request.title));
        ColorResult result;
        result.accepted = dialog.exec() == QDialog::Accepted;
        for (int i = 0; i < 16; ++i)
            request.customColors[static_cast<size_t>(i)] = FromQColor(QColorDialog::customColor(i));
        if (result.accepted)
            result.color = FromQColor(dialog.selectedColor());
        return result;
    }

    FontResult ChooseFont(const FontRequest& request) override
    {
        QFont font(Q(request.initial.name));
        // A size of 0 or less keeps the font's default point size.
        if (request.initial.size > 0)
            font.setPointSizeF(request.initial.size);
        font.setBold(request.initial.bold);
        font.setItalic(request.initial.italic);
        font.setUnderline(request.initial.underline);
        font.setStrikeOut(request.initial.strikethrough);
        QFontDialog dialog(font, Owner());
        if (!request.title.empty())
            dialog.setWindowTitle(Q(request.title));
        FontResult result;
        // The result starts as the initial font, so a cancelled dialog answers it unchanged.
        result.font = request.initial;
        if (dialog.exec() != QDialog::Accepted)
            return result;
        QFont chosen = dialog.selectedFont();
        double size = chosen.pointSizeF();
        // The chosen size is clamped to the request's bounds, each applying only when positive:
        // with minSize 8 and maxSize 72, 6 becomes 8 and 96 becomes 72.
        if (request.minSize > 0 && size < request.minSize)
            size = request.minSize;
        if (request.maxSize > 0 && size > request.maxSize)
            size = request.maxSize;
        result.accepted = true;
        result.font.name = S(chosen.family());
        result.font.size = size;
        result.font.bold = chosen.bold();
        result.font.italic = chosen.italic();
        // Underline and strike-through survive only when the request allows effects; weight is
        // reduced to 700 for bold and 400 otherwise.
        result.font.underline = request.effects && chosen.underline();
        result.font.strikethrough = request.effects && chosen.strikeOut();
        result.font.weight = chosen.bold() ? 700 : 400;
        return result;
    }

    bool PrintDialog(PrintSettings& s) override
    {
        QPrinter printer;
        if (!s.printerName.empty())
            printer.setPrinterName(Q(s.printerName));
        printer.setFromTo(s.fromPage, s.toPage);
        printer.setCopyCount(s.copies > 0 ? s.copies : 1);
        printer.setCollateCopies(s.collate);
        // Orientation 2 is landscape and any other value portrait; range 1 is a page range, 2 a
        // selection and any other value all pages. The same codes are written back after the
        // dialog.
        printer.setPageOrientation(s.orientation == 2 ? QPageLayout::Landscape : QPageLayout::Portrait);
        printer.setPageSize(PageSizeFromCode(s.paperSize));
        printer.setPrintRange(s.range == 1   ? QPrinter::PageRange
                              : s.range == 2 ? QPrinter::Selection
                                             : QPrinter::AllPages);
        QPrintDialog dialog(&printer, Owner());
        if (!s.title.empty())
            dialog.setWindowTitle(Q(s.title));
        dialog.setMinMax(s.minPage, s.maxPage);
        // Collate and page size are always offered; page range, selection and print-to-file only
        // where the settings enable them.
        QAbstractPrintDialog::PrintDialogOptions options = QAbstractPrintDialog::PrintCollateCopies |
                                                           QAbstractPrintDialog::PrintShowPageSize;
        if (s.pageNumbersEnabled)
            options |= QAbstractPrintDialog::PrintPageRange;
        if (s.selectionEnabled)
            options |= QAbstractPrintDialog::PrintSelection;
        if (s.showPrintToFile && s.printToFileEnabled)
            options |= QAbstractPrintDialog::PrintToFile;
        dialog.setOptions(options);
        if (dialog.exec() != QDialog::Accepted)
            return false;
        s.printerName = S(printer.printerName());
        s.range = printer.printRange() == QPrinter::PageRange   ? 1
                  : printer.printRange() == QPrinter::Selection ? 2
                                                                : 0;
        s.fromPage = printer.fromPage();
        s.toPage = printer.toPage();
        // Printing to a file is read from the output file name alone: an empty name means the
        // printer.
        s.printToFile = !printer.outputFileName().isEmpty();
        s.outputFile = SPath(printer.outputFileName());
        s.collate = printer.collateCopies();
        s.copies = printer.copyCount();
        s.orientation = printer.pageLayout().orientation() == QPageLayout::Landscape ? 2 : 1;
        s.paperSize = printer.pageLayout().pageSize().windowsId();
        s.printQuality = QualityFromResolution(printer.resolution());
        // Duplex comes back as 2 for long side, 3 for short side, and 1 for none or any other
        // mode.
        s.duplex = printer.duplex() == QPrinter::DuplexLongSide    ? 2
                   : printer.duplex() == QPrinter::DuplexShortSide ? 3
                                                                   : 1;
        return true;
    }

    bool PageSetupDialog(PageSetupSettings& s) override
    {
        QPrinter printer;
        if (!s.printerName.empty())
            printer.setPrinterName(Q(s.printerName));
        printer.setPageOrientation(s.orientation == 2 ? QPageLayout::Landscape : QPageLayout::Portrait);
        printer.setPageSize(PageSizeFromCode(s.paperSize));
        // Margins go into the dialog and come out of it in millimetres.
        printer.setPageMargins(QMarginsF(s.leftMargin, s.topMargin, s.rightMargin, s.bottomMargin),
                               QPageLayout::Millimeter);
        QPageSetupDialog dialog(&printer, Owner());
        if (!s.title.empty())
            dialog.setWindowTitle(Q(s.title));
        if (dialog.exec() != QDialog::Accepted)
            return false;
        const QPageLayout layout = printer.pageLayout();
        const QMarginsF m = layout.margins(QPageLayout::Millimeter);
        // Each margin is taken as chosen but never below its minimum: a left margin of 5 with
        // minLeftMargin 10 is stored as 10. Orientation, paper and printer are copied back only
        // where enabled; quality and copies always are.
        if (s.marginsEnabled) {
            s.leftMargin = std::max(m.left(), s.minLeftMargin);
            s.topMargin = std::max(m.top(), s.minTopMargin);
            s.rightMargin = std::max(m.right(), s.minRightMargin);
            s.bottomMargin = std::max(m.bottom(), s.minBottomMargin);
        }
        if (s.orientationEnabled)
            s.orientation = layout.orientation() == QPageLayout::Landscape ? 2 : 1;
        if (s.paperEnabled)
            s.paperSize = layout.pageSize().windowsId();
        if (s.printerEnabled)
            s.printerName = S(printer.printerName());
        s.printQuality = QualityFromResolution(printer.resolution());
        s.copies = printer.copyCount();
        return true;
    }

    int ShowModal(QDialog& dialog) override { return dialog.exec(); }

    // The desktop's opener is started and watched (Shell.h): its failure,
    // which it reports only once it has tried, is not lost.
    bool OpenUrl(const std::string& address, std::function<void()> failedLater) override
    {
        return DesktopOpenUrl(address, std::move(failedLater));
    }

    bool OpenLocal(const std::string& path, std::function<void()> failedLater) override
    {
        return DesktopOpenLocal(path, std::move(failedLater));
    }

private:
    FileDialogResult RunFileDialog(const FileDialogRequest& request, bool save)
    {
        QFileDialog dialog(Owner(), Q(request.title));
        dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        // A save dialog takes any name. An open dialog takes several existing files, one existing
        // file, or any name when the file need not exist.
        if (save)
            dialog.setFileMode(QFileDialog::AnyFile);
        else if (request.multiSelect)
            dialog.setFileMode(QFileDialog::ExistingFiles);
        else
            dialog.setFileMode(request.fileMustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
        // The patterns carry both letter cases; the list shows only the descriptions.
        dialog.setOption(QFileDialog::HideNameFilterDetails, true);
        // Qt asks before overwriting unless this is a save whose request declines the prompt.
        dialog.setOption(QFileDialog::DontConfirmOverwrite, save && !request.overwritePrompt);
        const QStringList filters = QtNameFilters(request.filter);
        if (!filters.isEmpty()) {
            dialog.setNameFilters(filters);
            // filterIndex counts from 1, so 1 selects the first filter; 0 or a number past the
            // list leaves Qt's default.
            const int index = request.filterIndex - 1;
            if (index >= 0 && index < filters.size())
                dialog.selectNameFilter(filters.at(index));
        }
        if (!request.defaultExt.empty())
            dialog.setDefaultSuffix(Q(request.defaultExt));
        if (!request.initialFolder.empty())
            dialog.setDirectory(QPath(request.initialFolder));
        if (!request.initialFile.empty())
            dialog.selectFile(QPath(request.initialFile));

        FileDialogResult result;
        if (dialog.exec() != QDialog::Accepted)
            return result;
        // A file to open whose name the code page cannot spell could not be
        // reached by that name: it is said, and the dialog counts as cancelled.
        if (!save) {
            // Every selected file is checked before any is returned, so one unusable name among
            // several cancels them all.
            for (const QString& f : dialog.selectedFiles()) {
                if (!NameUsable(f)) {
                    ShowMessage(UnusableNameMessage(f), vbOKOnly, "");
                    return result;
                }
            }
        }
        result.accepted = true;
        for (const QString& f : dialog.selectedFiles())
            result.files.push_back(SPath(f));
        // indexOf gives -1 when the chosen filter is not in the list, which makes filterIndex 0;
        // otherwise it counts from 1 like the request's.
        result.filterIndex = static_cast<int>(filters.indexOf(dialog.selectedNameFilter())) + 1;
        return result;
    }
};

} // namespace

IInteraction& QtInteraction()
{
    // One WidgetInteraction is made on the first call and handed to every caller; as a
    // function-local static, it is constructed only once even when first called from several
    // threads.
    static WidgetInteraction qt;
    return qt;
}

} // namespace rt
