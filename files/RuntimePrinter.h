#pragma once
// The runtime's printer object and printer list: the printers the system
// offers (or a PDF file where none exists) and the current printer with the
// settings a print job starts from. Each setting refuses a value the printer
// cannot take with error 380.
#include <memory>
#include <string>
#include <vector>

class QPrinter;

namespace rt {

class RuntimePrinter {
public:
    std::string DeviceName;
    // The PDF file the printer writes; "" prints on the device itself.
    std::string OutputFile;

    std::int16_t Copies() const { return copies_; }
    void Copies(std::int32_t value);
    // 1 portrait, 2 landscape.
    std::int16_t Orientation() const { return orientation_; }
    void Orientation(std::int32_t value);
    // The classic paper numbers: 1 letter, 5 legal, 8 A3, 9 A4, 11 A5, ...
    std::int16_t PaperSize() const { return paperSize_; }
    void PaperSize(std::int32_t value);
    // -1 draft .. -4 high, or dots per inch.
    std::int16_t PrintQuality() const { return printQuality_; }
    void PrintQuality(std::int32_t value);
    // 1 simplex, 2 long edge, 3 short edge.
    std::int16_t Duplex() const { return duplex_; }
    void Duplex(std::int32_t value);

    // A QPrinter set up as this printer.
    std::unique_ptr<QPrinter> MakeQPrinter() const;

private:
    std::int16_t copies_ = 1;
    std::int16_t orientation_ = 1;
    std::int16_t paperSize_ = 9;
    std::int16_t printQuality_ = -4;
    std::int16_t duplex_ = 1;
};

// The name of the printer that writes PDF files, offered beside the system's.
inline const char* kPdfPrinterName = "PDF";

// The printer list: the system's printers in its order, then the PDF printer.
std::vector<RuntimePrinter>& Printers();
// The current printer (the system's default at first).
RuntimePrinter& Printer();
void SetPrinter(const RuntimePrinter& printer);
// Test seam: the system printer names; empty goes back to the system's own.
void SetPrinterNamesForTests(const std::vector<std::string>& names);

// Classic paper numbers to and from Qt's page sizes.
int PaperNumberOf(int qtPageSizeId);
int QtPageSizeIdOf(int paperNumber);

} // namespace rt
