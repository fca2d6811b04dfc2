/*
 * Keeps one process-wide record of the printer that was current when a choice first began. It
 * wraps the system printer dialog so that a preselected device is made current for it and put back
 * on cancel. Every failure leaves SelectPrinter as a cDlgError.
 */
#include "printing/cSharedPrinter.h"

#include "core/cSharedText.h"
#include "files/RuntimePrinter.h"
#include "files/cSHAREDcDlg.h"
#include "platform/Cp1252.h"
#include "platform/Guard.h"
#include "platform/RtError.h"
#include "platform/Surface.h"

namespace {
const char* kModule = "cPrinter";
}

cSharedPrinter& cSharedPrinter::Instance()
{
    static cSharedPrinter instance;
    return instance;
}

void cSharedPrinter::ResetForTests()
{
    rememberedPrinterName_.clear();
    printerRemembered_ = false;
    preselected_.clear();
}

void cSharedPrinter::SetBkMode(Surface& hDC, int nBkMode) { hDC.SetBkMode(nBkMode); }

void cSharedPrinter::StoreDefaultPrinter()
{
    // A later call keeps the first name; the flag is set even when reading the name failed.
    if (printerRemembered_)
        return;
    rt::Guard("StoreDefaultPrinter", kModule, [&] { rememberedPrinterName_ = rt::Printer().DeviceName; });
    printerRemembered_ = true;
}

void cSharedPrinter::RestoreDefaultPrinter()
{
    std::vector<rt::RuntimePrinter> printers;
    rt::Guard("RestoreDefaultPrinter", kModule, [&] { printers = rt::Printers(); });
    // Each printer is checked under its own guard, so one failing entry does not stop the search.
    for (const rt::RuntimePrinter& p : printers)
        rt::Guard("RestoreDefaultPrinter", kModule, [&] {
            if (p.DeviceName == rememberedPrinterName_) {
                // The device changes; the job settings of the current printer stay.
                rt::RuntimePrinter chosen = rt::Printer();
                chosen.DeviceName = p.DeviceName;
                chosen.OutputFile.clear();
                rt::SetPrinter(chosen);
            }
        });
}

void cSharedPrinter::SelectPrinter(QWidget* hWnd, const std::string& DialogTitle,
                                   const std::string& DefaultPrinterContains)
{
    try {
        StoreDefaultPrinter();
        preselected_ = rt::Printer().DeviceName;
        if (!DefaultPrinterContains.empty()) {
            preselected_.clear();
            for (const rt::RuntimePrinter& p : rt::Printers()) {
                // Case-insensitive substring match: the first installed printer containing the
                // text wins, and when none matches, preselected_ stays empty.
                if (cp1252::ToUpper(p.DeviceName).find(cp1252::ToUpper(DefaultPrinterContains)) != std::string::npos) {
                    preselected_ = p.DeviceName;
                    break;
                }
            }
        }
        // The system dialog opens on the current printer: the one to preselect
        // is made current for it and put back when the user cancels.
        const rt::RuntimePrinter before = rt::Printer();
        if (preselected_ != before.DeviceName) {
            rt::RuntimePrinter start = before;
            start.DeviceName = preselected_;
            start.OutputFile.clear();
            rt::SetPrinter(start);
        }
        cSHAREDcDlg dialog;
        dialog.DialogTitle(DialogTitle);
        dialog.Object(true);
        dialog.hWnd(hWnd);
        dialog.CancelError(true);
        try {
            dialog.ShowPrinter();
        } catch (...) {
            // Puts the earlier printer back before the cancel or failure goes on to the outer
            // handlers.
            rt::SetPrinter(before);
            throw;
        }
    } catch (const cDlgError& e) {
        // The source is folded into the description and replaced by "SelectPrinter".
        throw cDlgError(e.number(), e.description() + " " + e.source(), "SelectPrinter");
    } catch (...) {
        // Any other exception is turned into its runtime error number and description.
        const rt::RtError e = rt::ToRtError(std::current_exception());
        throw cDlgError(e.number(), e.description() + " ", "SelectPrinter");
    }
}
