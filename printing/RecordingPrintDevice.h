#pragma once
// A printer for tests and benchmarks: draws nothing and records the sheets a
// job makes, with every text printed on each at its position. The paper is
// measured from the classic sizes in millimetres (A4 is 11906 x 16838 twips
// in portrait), 600 dots per inch; widths and heights come from the
// recording surface.
#include <string>
#include <vector>

#include "platform/SurfaceRecording.h"
#include "printing/PrintDevice.h"

class RecordingPrintDevice : public PrintDevice {
public:
    struct Text {
        std::string text;
        double x = 0;
        double y = 0;
    };
    struct Sheet {
        std::vector<Text> texts;
        int pictures = 0;
    };

    RecordingPrintDevice();

    std::string DeviceName() const override { return name; }
    int Orientation() const override { return orientation_; }
    void SetOrientation(int value) override;
    int PaperSize() const override { return paper_; }
    void SetPaperSize(int value) override;
    int Duplex() const override { return duplex_; }
    void SetDuplex(int value) override;
    int Copies() const override { return copies_; }
    void SetCopies(int value) override;
    double Width() const override;
    double Height() const override;
    double PrintableWidthPixels() const override { return Width() / 1440 * dpi; }
    double PrintableWidthCm() const override { return Width() / 1440 * 2.54; }
    double PrintableWidthTwips() const override { return Width(); }
    Surface& Out() override;
    bool BeginJob() override;
    void NewPage() override;
    void EndDoc() override;

    // Settings of the fake printer.
    std::string name = "Recorder";
    bool duplexCapable = true;
    double dpi = 600;
    bool refuseJob = false;

    // What the jobs made: one entry per sheet side, in order.
    std::vector<Sheet> sheets;
    int jobs = 0;
    int endedDocs = 0;
    std::vector<int> duplexAsked;
    // Every text of a sheet side, in printing order, joined.
    std::string SheetText(size_t side) const;

private:
    // Files what was drawn since the last look onto the sheet side the job is on.
    void Sync();

    std::unique_ptr<SurfaceRecording> surface_;
    size_t printsSeen_ = 0;
    size_t picturesSeen_ = 0;
    int requested_ = 0; // sheet side the job is on (0-based)
    bool begun_ = false;
    int orientation_ = 1;
    int paper_ = 9;
    int duplex_ = 1;
    int copies_ = 1;
};
