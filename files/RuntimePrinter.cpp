/*
 * Keeps each printer setting as a small integer that its setter checks, raising 380 on refusal,
 * and turns the settings into a QPrinter only when a job asks for one. The printer list is rebuilt
 * from the system's names, or the test names, on every call and always ends with the PDF printer.
 * The current printer is one static made on first use and replaced whole by SetPrinter.
 */
#include "files/RuntimePrinter.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QPrinterInfo>

#include "platform/AppPaths.h"
#include "platform/Cp1252.h"
#include "platform/RtError.h"

namespace {

constexpr int kInvalidPropertyValue = 380;

// Stays empty unless a test sets names; while it holds any, the system is never asked for its
// printers or its default.
std::vector<std::string>& NamesForTests()
{
    static std::vector<std::string> names;
    return names;
}

struct PaperPair {
    int number;
    QPageSize::PageSizeId id;
};

// Each number and each Qt id appears once, so both lookups below have a single answer.
const PaperPair kPapers[] = {
    {1, QPageSize::Letter},    {3, QPageSize::Tabloid}, {4, QPageSize::Ledger},  {5, QPageSize::Legal},
    {7, QPageSize::Executive}, {8, QPageSize::A3},      {9, QPageSize::A4},      {11, QPageSize::A5},
    {12, QPageSize::B4},       {13, QPageSize::B5},     {20, QPageSize::Envelope10}, {27, QPageSize::EnvelopeDL},
    {28, QPageSize::EnvelopeC5}, {34, QPageSize::EnvelopeB5}, {37, QPageSize::EnvelopeMonarch},
};

std::vector<std::string> SystemPrinterNames()
{
    // A copy, so appending the PDF name never changes the test names; e.g. test names {A, B} give
    // A, B, PDF, and no test names and no system printers give PDF alone.
    std::vector<std::string> names = NamesForTests();
    if (names.empty()) {
        for (const QString& name : QPrinterInfo::availablePrinterNames())
            names.push_back(cp1252::FromQString(name));
    }
    // The PDF printer is always offered, last.
    names.push_back(rt::kPdfPrinterName);
    return names;
}

} // namespace

namespace rt {

void RuntimePrinter::Copies(std::int32_t value)
{
    // Every accepted count, 1 to 9999, fits the 16-bit field.
    if (value < 1 || value > 9999)
        Raise(kInvalidPropertyValue, "Invalid property value");
    copies_ = static_cast<std::int16_t>(value);
}

void RuntimePrinter::Orientation(std::int32_t value)
{
    if (value != 1 && value != 2)
        Raise(kInvalidPropertyValue, "Invalid property value");
    orientation_ = static_cast<std::int16_t>(value);
}

void RuntimePrinter::PaperSize(std::int32_t value)
{
    if (QtPageSizeIdOf(value) < 0)
        Raise(kInvalidPropertyValue, "Invalid property value");
    paperSize_ = static_cast<std::int16_t>(value);
}

void RuntimePrinter::PrintQuality(std::int32_t value)
{
    // Negative values -1 to -4 are quality levels and positive ones dots per inch; 0 is neither.
    if (value == 0 || value < -4 || value > 9600)
        Raise(kInvalidPropertyValue, "Invalid property value");
    printQuality_ = static_cast<std::int16_t>(value);
}

void RuntimePrinter::Duplex(std::int32_t value)
{
    if (value < 1 || value > 3)
        Raise(kInvalidPropertyValue, "Invalid property value");
    duplex_ = static_cast<std::int16_t>(value);
}

std::unique_ptr<QPrinter> RuntimePrinter::MakeQPrinter() const
{
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    // An output file wins over the device name, and an empty device name also falls back to a PDF
    // file.
    if (!OutputFile.empty() || DeviceName == kPdfPrinterName || DeviceName.empty()) {
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(QString::fromStdString(NativePath(OutputFile)));
    } else {
        printer->setPrinterName(cp1252::ToQString(DeviceName));
    }
    printer->setCopyCount(copies_);
    printer->setPageOrientation(orientation_ == 2 ? QPageLayout::Landscape : QPageLayout::Portrait);
    printer->setPageSize(QPageSize(static_cast<QPageSize::PageSizeId>(QtPageSizeIdOf(paperSize_))));
    printer->setDuplex(duplex_ == 2 ? QPrinter::DuplexLongSide
                                    : duplex_ == 3 ? QPrinter::DuplexShortSide : QPrinter::DuplexNone);
    // Quality levels leave the high resolution in place; only a dots-per-inch value overrides it.
    if (printQuality_ > 0)
        printer->setResolution(printQuality_);
    return printer;
}

std::vector<RuntimePrinter>& Printers()
{
    // Rebuilt on every call, so settings changed on an entry are lost at the next call, though the
    // returned reference stays the same vector.
    static std::vector<RuntimePrinter> list;
    const std::vector<std::string> names = SystemPrinterNames();
    std::vector<RuntimePrinter> fresh;
    for (const std::string& name : names) {
        RuntimePrinter p;
        p.DeviceName = name;
        fresh.push_back(p);
    }
    list = std::move(fresh);
    return list;
}

RuntimePrinter& Printer()
{
    // Made once on first use; front() always has an entry because the PDF name is appended last.
    static RuntimePrinter current = [] {
        RuntimePrinter p;
        // The system's default printer, else the first offered.
        const QString def = NamesForTests().empty() ? QPrinterInfo::defaultPrinterName() : QString();
        p.DeviceName = def.isEmpty() ? SystemPrinterNames().front() : cp1252::FromQString(def);
        return p;
    }();
    return current;
}

void SetPrinter(const RuntimePrinter& printer) { Printer() = printer; }

void SetPrinterNamesForTests(const std::vector<std::string>& names) { NamesForTests() = names; }

int PaperNumberOf(int qtPageSizeId)
{
    for (const PaperPair& p : kPapers)
        if (p.id == qtPageSizeId)
            return p.number;
    // Qt page sizes without a classic number count as A4 (9), the printer's default paper.
    return 9;
}

int QtPageSizeIdOf(int paperNumber)
{
    for (const PaperPair& p : kPapers)
        if (p.number == paperNumber)
            return p.id;
    return -1;
}

} // namespace rt
