// The reader's Print command: hands the open book's text and file to a new
// print dialog, shows it modally and drops it when it closes.
#include <QAction>

#include "platform/Guard.h"
#include "platform/Interaction.h"
#include "platform/Variant.h"
#include "printing/frmPrintBook.h"
#include "reader/frmMain.h"

void frmMain::mnuPrint_Click()
{
    // No print while the reader paginates or is busy with a load or a turn:
    // the dialog would take a book text that is still changing.
    if (LoadingOrPaginating() || !mnuPrint->isEnabled())
        return;
    auto step = [](auto&& body) { rt::Guard("mnuPrint_Click", "frmMain", body); };
    std::unique_ptr<frmPrintBook> dialog;
    step([&] {
        dialog = std::make_unique<frmPrintBook>(this);
        dialog->SetFontPicker([this](const std::string& font, const std::string& size) {
            return PickFontOnBookPaper(font, rt::Variant(size));
        });
    });
    step([&] { dialog->ShowPrintForm(BookText(), CurrentFile()); });
    step([&] { rt::Interaction().ShowModal(*dialog); });
    step([&] { dialog.reset(); });
}
