// Palm database layout (all numbers big-endian, unsigned):
//   0  name (32)   60 type and creator (8)   76 record count n (2)
//   78 record list: n entries of 8 bytes, bytes 0-3 the record's offset
// Record 0 begins with the PalmDOC header: compression (2; 1 stored,
// 2 compressed), 2 reserved, text length (4). Records 1..n-1 hold the text;
// record i runs to the offset of record i+1, the last one to the end of file.
#include "formats/clsPDBConv.h"

#include <algorithm>

#include "core/cSHAREDDelay.h"
#include "core/cSHAREDSettings.h"
#include "core/cSHAREDSubs.h"
#include "core/cSharedLang.h"
#include "core/cSharedLogging.h"
#include "files/cSharedFileSubs.h"
#include "platform/Clock.h"
#include "platform/Guard.h"
#include "platform/Interaction.h"
#include "platform/RtError.h"

namespace {

const char* const kModule = "clsPDBConv";
constexpr size_t kHeaderSize = 78;     // up to and including the record count
constexpr size_t kEntrySize = 8;       // one record-list entry
constexpr size_t kDocHeaderSize = 16;  // the part of record 0 that is read

std::string Tr(const std::string& text) { return cSharedLang::Instance().GetTranslation(text); }

// The wait pointer for the length of a conversion; the normal one comes back
// on every way out.
class BusyPointer {
public:
    BusyPointer() { cSHAREDSubs::Instance().BusyMouse(); }
    ~BusyPointer() { Normal(); }
    void Normal()
    {
        if (active_) {
            cSHAREDSubs::Instance().NormalMouse();
            active_ = false;
        }
    }

private:
    bool active_ = true;
};

uint32_t BigEndian(std::string_view bytes, size_t at, size_t width)
{
    uint32_t value = 0;
    for (size_t k = 0; k < width; ++k)
        value = (value << 8) | static_cast<unsigned char>(bytes[at + k]);
    return value;
}

enum class Handling { Accepted, WarnedAtOffset, WarnedBehindList, Refused };

Handling HandlingOf(const std::string& id)
{
    if (id == "TEXtREAd" || id == "BOOKMOBI")
        return Handling::Accepted;
    if (id == "PNRdPPrs")
        return Handling::WarnedAtOffset;
    if (id == "ToGoToGo" || id == "TEXtTlDc" || id == "ToRaTRPW")
        return Handling::WarnedBehindList;
    return Handling::Refused;
}

} // namespace

void clsPDBConv::RaiseProgress(const std::string& message, int count, int current)
{
    if (Progress)
        Progress(message, count, current);
}

void clsPDBConv::RaiseError(const std::string& message)
{
    if (Error)
        Error(message);
}

double clsPDBConv::BytesToNum(const std::vector<unsigned char>& ByteArray, bool Unsigned)
{
    double value = 0;
    for (size_t k = 0; k < ByteArray.size(); ++k) {
        rt::Guard("BytesToNum", kModule, [&] {
            double byte = ByteArray[k];
            if (k == 0 && !Unsigned && byte >= 128)
                byte -= 256;
            value = value * 256 + byte;
        });
    }
    return value;
}

void clsPDBConv::DecompressAndSave(std::string_view record, palmdoc::OutputBuffer& output)
{
    switch (palmdoc::DecompressRecord(record, output)) {
    case palmdoc::RecordEnd::Complete:
        break;
    case palmdoc::RecordEnd::NextCharMissing:
        RaiseProgress(Tr("Next char missing in DecompressAndSave"), 0, 0);
        cSharedLogging::Instance().LogEvent("Expected another byte but there wasn't one.");
        rt::Pump().ProcessEvents();
        break;
    case palmdoc::RecordEnd::IndexTooHigh:
        RaiseProgress(Tr("Index value too high in DecompressAndSave"), 0, 0);
        break;
    }
}

bool clsPDBConv::ConvertFile(const std::string& Filename, bool Quiet)
{
    ConvertedString.clear();
    cSharedFileSubs& files = cSharedFileSubs::Instance();
    if (!files.FileExists(Filename)) {
        RaiseError(Tr("File does not exist"));
        return false;
    }
    RaiseProgress(Tr("Loading..."), 0, 0);
    BusyPointer pointer;

    bool compressed = false;
    bool finished = false;
    bool converted = rt::Guard("ConvertFile", kModule, [&] {
        std::string file;
        files.LoadTextFile(Filename, file);
        if (file.size() < kHeaderSize + 1) {
            pointer.Normal();
            RaiseError(Tr("File is too short."));
            return;
        }

        cSHAREDSettings::Instance().sSet("DefaultPath", rt::Variant(files.PathOnly(Filename)));

        const std::string id = file.substr(60, 8);
        cSharedLogging::Instance().LogEvent("File ID: " + id);
        const Handling handling = HandlingOf(id);
        if (handling == Handling::Refused) {
            if (!Quiet) {
                pointer.Normal();
                rt::Interaction().MsgBox(Tr("Sorry, I don't recognise PDB format") + " " + id, rt::vbOKOnly, "");
            }
            RaiseError(Tr("Unrecognised file format."));
            return;
        }
        if (handling != Handling::Accepted && !Quiet) {
            pointer.Normal();
            rt::Interaction().MsgBox(Tr("'" + id + "' file format not supported. I'll attempt to open the file, "
                                        "but don't be surprised if it doesn't work."),
                                     rt::vbOKOnly, "");
        }

        // The record list must lie inside the file, and so must the 16 bytes of record 0.
        const size_t n = BigEndian(file, 76, 2);
        const size_t listEnd = kHeaderSize + kEntrySize * n;
        std::vector<size_t> offsets;
        if (n > 0 && listEnd <= file.size()) {
            for (size_t i = 0; i < n; ++i)
                offsets.push_back(BigEndian(file, kHeaderSize + kEntrySize * i, 4));
        }
        size_t docHeader = handling == Handling::WarnedBehindList ? listEnd : (offsets.empty() ? 0 : offsets[0]);
        uint32_t compression = 0;
        uint32_t textLength = 0;
        bool headerInside = !offsets.empty() && docHeader <= file.size() &&
                            file.size() - docHeader >= kDocHeaderSize;
        if (headerInside) {
            compression = BigEndian(file, docHeader, 2);
            textLength = BigEndian(file, docHeader + (id == "PNRdPPrs" ? 2 : 4), 4);
        }
        if (compression != 1 && compression != 2) {
            RaiseError(Tr("Error in file"));
            cSHAREDDelay::Instance().Delay(1.5f);
            pointer.Normal();
            return;
        }
        compressed = compression == 2;

        // At most three bytes per byte the header announces, and never more than
        // the file's records could decode to (five bytes out per byte in).
        palmdoc::OutputBuffer output;
        if (compressed) {
            size_t wanted = 3 * static_cast<size_t>(textLength) + 1;
            output.bytes.assign(std::min(wanted, 5 * file.size() + 1), 0);
        }

        const int parts = static_cast<int>(n) - 1;
        RaiseProgress(Tr("Found ") + std::to_string(parts) + Tr(" parts. Unpacking ..."), 0, 1);
        for (size_t i = 1; i < n; ++i) {
            // A record whose offsets point outside the file or run backwards is
            // taken as far as it lies inside the file.
            size_t start = std::min(offsets[i], file.size());
            size_t end = i + 1 < n ? std::min(offsets[i + 1], file.size()) : file.size();
            std::string_view record(file.data() + start, end > start ? end - start : 0);
            if (compressed)
                DecompressAndSave(record, output);
            else
                ConvertedString.append(record);
        }
        RaiseProgress(Tr("Unpacked ") + std::to_string(parts) + Tr(" parts."), 0, 1);

        if (compressed) {
            auto nul = std::find(output.bytes.begin(), output.bytes.end(), 0);
            std::string text(output.bytes.begin(), nul);
            size_t last = text.find_last_not_of(' ');
            text.resize(last == std::string::npos ? 0 : last + 1);
            ConvertedString = std::move(text);
        }
        finished = true;
    });
    if (!converted && compressed)
        ConvertedString.clear();
    return converted && finished;
}
