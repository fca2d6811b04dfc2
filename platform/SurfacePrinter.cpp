/*
 * Prints through the shared painter surface onto a QPrinter. NewPage moves to the next sheet and
 * resets the print position. MakePdfPrinter builds a high-resolution printer that writes a PDF
 * file at a code-page path.
 */
#include "platform/SurfacePrinter.h"

#include "platform/Cp1252.h"

SurfacePrinter::SurfacePrinter(QPrinter& printer) : SurfacePainter(&printer), printer_(printer) {}

void SurfacePrinter::NewPage()
{
    Painter();
    FlushGlyphs();
    // FlushGlyphs runs before newPage, so whatever it writes goes to the sheet being closed.
    printer_.newPage();
    x_ = 0;
    y_ = 0;
}

std::unique_ptr<QPrinter> SurfacePrinter::MakePdfPrinter(const std::string& path)
{
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(cp1252::ToQString(path));
    return printer;
}
