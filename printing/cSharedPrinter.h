#pragma once
// The printer utility: the background mode of printed text, the printer that
// was current before the user first chose another, and the choice of a
// printer in the system's print dialog with one preselected by part of its
// name. One process-wide instance; its log module is "cPrinter".
#include <string>

class QWidget;
class Surface;

class cSharedPrinter {
public:
    static cSharedPrinter& Instance();

    // 1 transparent, 2 opaque: whether printed text fills its background.
    void SetBkMode(Surface& hDC, int nBkMode);
    // Remembers the current printer's name on the first call only.
    void StoreDefaultPrinter();
    // Makes every installed printer named exactly as the remembered one current.
    void RestoreDefaultPrinter();
    // Lets the user choose the printer; raises the failure (24000 "Cancelled"
    // when the user cancels) with the source "SelectPrinter".
    void SelectPrinter(QWidget* hWnd, const std::string& DialogTitle, const std::string& DefaultPrinterContains);

    const std::string& RememberedPrinterName() const { return rememberedPrinterName_; }
    bool PrinterRemembered() const { return printerRemembered_; }
    // The printer SelectPrinter preselected last ("" when none).
    const std::string& Preselected() const { return preselected_; }
    // Test seam: forgets what was remembered.
    void ResetForTests();

private:
    std::string rememberedPrinterName_;
    bool printerRemembered_ = false;
    std::string preselected_;
};
