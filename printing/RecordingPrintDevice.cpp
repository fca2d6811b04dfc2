/*
 * Records print jobs into in-memory sheet sides instead of printing. The setters check their
 * ranges and raise error 380 on a bad value, drawing goes to a recording surface, and Sync files
 * the surface's new prints and pictures onto the side the job is on at each BeginJob, NewPage and
 * EndDoc.
 */
#include "printing/RecordingPrintDevice.h"

#include "files/RuntimePrinter.h"
#include "platform/RtError.h"

namespace {

constexpr int kInvalidPropertyValue = 380;

// Portrait paper in millimetres.
void PaperMm(int paper, double& w, double& h)
{
    switch (paper) {
    case 1: w = 215.9; h = 279.4; break;
    case 11: w = 148; h = 210; break;
    default: w = 210; h = 297; break;
    }
}

} // namespace

RecordingPrintDevice::RecordingPrintDevice() : surface_(std::make_unique<SurfaceRecording>())
{
    surface_->pictureBox = false;
}

void RecordingPrintDevice::SetOrientation(int value)
{
    if (value != 1 && value != 2)
        rt::Raise(kInvalidPropertyValue, "Invalid property value");
    orientation_ = value;
}

void RecordingPrintDevice::SetPaperSize(int value)
{
    if (rt::QtPageSizeIdOf(value) < 0)
        rt::Raise(kInvalidPropertyValue, "Invalid property value");
    paper_ = value;
}

void RecordingPrintDevice::SetDuplex(int value)
{
    if (value < 1 || value > 3)
        rt::Raise(kInvalidPropertyValue, "Invalid property value");
    duplexAsked.push_back(value);
    // Every request is logged, but a printer that cannot duplex keeps one side.
    duplex_ = duplexCapable ? value : 1;
}

void RecordingPrintDevice::SetCopies(int value)
{
    if (value < 1 || value > 9999)
        rt::Raise(kInvalidPropertyValue, "Invalid property value");
    copies_ = value;
}

double RecordingPrintDevice::Width() const
{
    double w = 0, h = 0;
    PaperMm(paper_, w, h);
    // Landscape swaps the sides: A4 (code 9) gives 297 / 25.4 * 1440, about 16838 twips wide.
    return (orientation_ == 2 ? h : w) / 25.4 * 1440;
}

double RecordingPrintDevice::Height() const
{
    double w = 0, h = 0;
    PaperMm(paper_, w, h);
    return (orientation_ == 2 ? w : h) / 25.4 * 1440;
}

Surface& RecordingPrintDevice::Out()
{
    // The scale is refreshed on each call, so it follows orientation and paper changes.
    surface_->scaleWidth = Width();
    surface_->scaleHeight = Height();
    return *surface_;
}

bool RecordingPrintDevice::BeginJob()
{
    if (refuseJob)
        return false;
    ++jobs;
    Sync();
    // After Sync has filed anything drawn outside a job, the new job starts on the side after the
    // last recorded one.
    requested_ = static_cast<int>(sheets.size());
    begun_ = false;
    return true;
}

void RecordingPrintDevice::Sync()
{
    std::vector<Text> fresh;
    for (; printsSeen_ < surface_->prints.size(); ++printsSeen_) {
        const auto& p = surface_->prints[printsSeen_];
        if (!p.text.empty())
            fresh.push_back({p.text, p.x, p.y});
    }
    const int pictures = static_cast<int>(surface_->pictures.size() - picturesSeen_);
    picturesSeen_ = surface_->pictures.size();
    // When nothing is new, nothing is filed, so a NewPage with no drawing adds no side by itself;
    // requested_ still moves, though, so drawing after two NewPage calls from side 0 resizes to
    // three sides and leaves side 1 empty.
    if (fresh.empty() && pictures == 0)
        return;
    begun_ = true;
    if (sheets.size() < static_cast<size_t>(requested_) + 1)
        sheets.resize(static_cast<size_t>(requested_) + 1);
    Sheet& sheet = sheets[static_cast<size_t>(requested_)];
    sheet.texts.insert(sheet.texts.end(), fresh.begin(), fresh.end());
    sheet.pictures += pictures;
}

void RecordingPrintDevice::NewPage()
{
    Sync();
    ++requested_;
    surface_->SetCurrentX(0);
    surface_->SetCurrentY(0);
}

void RecordingPrintDevice::EndDoc()
{
    Sync();
    // Only jobs that filed something count as ended documents.
    if (begun_)
        ++endedDocs;
    begun_ = false;
    requested_ = static_cast<int>(sheets.size());
}

std::string RecordingPrintDevice::SheetText(size_t side) const
{
    std::string s;
    if (side < sheets.size())
        for (const Text& t : sheets[side].texts)
            s += t.text;
    return s;
}
