#pragma once
// The printer a print job draws on, behind one interface with two back-ends:
// the system's printer through Qt (QtPrintDevice; a PDF file where no printer
// exists) and a recorder for tests (RecordingPrintDevice).
//
// Sheets begin lazily: the first drawing of a job begins the document, and a
// NewPage only counts; the sheet it asks for begins when something is drawn
// on it (or on a later sheet). A job that draws nothing leaves no sheet, and
// a NewPage before EndDoc leaves no blank sheet at the end.
#include <cstdint>
#include <memory>
#include <string>

class Surface;

class PrintDevice {
public:
    virtual ~PrintDevice() = default;

    // The device's name as the printer list shows it.
    virtual std::string DeviceName() const = 0;

    // Settings, in the classic codes; each setter raises error 380 for a value
    // the printer cannot take. Duplex reads back what the device keeps: a
    // device without duplex keeps 1 whatever it was asked.
    virtual int Orientation() const = 0; // 1 portrait, 2 landscape
    virtual void SetOrientation(int value) = 0;
    virtual int PaperSize() const = 0;   // 1 Letter, 9 A4, 11 A5
    virtual void SetPaperSize(int value) = 0;
    virtual int Duplex() const = 0;      // 1 simplex, 2 long edge, 3 short edge
    virtual void SetDuplex(int value) = 0;
    virtual int Copies() const = 0;
    virtual void SetCopies(int value) = 0;

    // The paper of the current orientation, twips (not rounded).
    virtual double Width() const = 0;
    virtual double Height() const = 0;
    // The printable width in printer pixels, centimetres and twips.
    virtual double PrintableWidthPixels() const = 0;
    virtual double PrintableWidthCm() const = 0;
    virtual double PrintableWidthTwips() const = 0;

    // Measuring and drawing in twips from the printable area's top left
    // corner. The surface keeps its font across jobs.
    virtual Surface& Out() = 0;

    // Prepares a job (a PDF printer asks for its file); false when the job
    // must not run.
    virtual bool BeginJob() = 0;
    virtual void NewPage() = 0;
    virtual void EndDoc() = 0;
};

// The system's current printer (files/RuntimePrinter): the paper, orientation
// and duplex choices go to it, and the jobs print through QPrinter. On the
// PDF printer a job asks for the file to write unless the runtime printer
// names one already.
std::unique_ptr<PrintDevice> MakeQtPrintDevice();
