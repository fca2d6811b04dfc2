#pragma once
// The printer: paints onto a QPrinter at its resolution. Where no printer
// exists the caller sets the printer up to write a PDF file
// (MakePdfPrinter).
#include <QPrinter>

#include <memory>

#include "platform/SurfacePainter.h"

class SurfacePrinter : public SurfacePainter {
public:
    // printer must outlive the surface; End() finishes the document.
    explicit SurfacePrinter(QPrinter& printer);
    bool IsPictureBox() const override { return false; }
    // Starts the next sheet; the print position returns to 0, 0.
    void NewPage();

    // A printer writing a PDF file (the path is code-page text).
    static std::unique_ptr<QPrinter> MakePdfPrinter(const std::string& path);

private:
    QPrinter& printer_;
};
