// Palm database layout (all numbers big-endian, unsigned):
//   0  name (32)   60 type and creator (8)   76 record count n (2)
//   78 record list: n entries of 8 bytes, bytes 0-3 the record's offset
// Record 0 begins with the PalmDOC header: compression (2; 1 stored,
// 2 compressed), 2 reserved, text length (4), text record count (2), record
// size (2), and for Mobipocket books the encryption (2). Records 1..count hold
// the text; record i runs to the offset of record i+1, the last one to the end
// of the file. Records behind the text (pictures, indexes) are not read.
#include "formats/clsPDBConv.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "core/cSHAREDDelay.h"
#include "core/cSHAREDSubs.h"
#include "core/cSharedLang.h"
#include "core/cSharedLogging.h"
#include "files/cSharedFileSubs.h"
#include "platform/ByteScan.h"
#include "platform/Clock.h"
#include "platform/FileSystem.h"
#include "platform/Guard.h"
#include "platform/Interaction.h"
#include "platform/ParallelFor.h"
#include "platform/Prefault.h"
#include "platform/RtError.h"

namespace {

const char* const kModule = "clsPDBConv";
constexpr size_t kHeaderSize = 78;     // up to and including the record count
constexpr size_t kEntrySize = 8;       // one record-list entry
constexpr size_t kDocHeaderSize = 16;  // the part of record 0 that is read
constexpr uint32_t kHuffCdic = 17480;  // the Mobipocket dictionary compression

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

// A type as a message shows it: its printable characters, any other byte a "?".
std::string PrintableType(std::string id)
{
    for (char& c : id) {
        if (c < ' ' || c > '~')
            c = '?';
    }
    return id;
}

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

// Checks a Palm database against the file that holds it. Every offset and
// length is tested before it is used; Check names what is wrong, or nothing.
class Layout {
public:
    Layout(std::string_view file, const std::string& id, Handling handling) : file_(file), id_(id), handling_(handling) {}

    std::string Check()
    {
        n_ = BigEndian(file_, 76, 2);
        if (n_ == 0)
            return "the database has no records";
        const size_t listEnd = kHeaderSize + kEntrySize * n_;
        if (listEnd > file_.size())
            return "the record list runs past the end of the file";
        for (size_t i = 0; i < n_; ++i) {
            size_t offset = BigEndian(file_, kHeaderSize + kEntrySize * i, 4);
            // A file cut short: this record and every one behind it are missing.
            if (offset > file_.size() && missingFrom == 0)
                missingFrom = i;
            if (offset < listEnd && (i > 0 || handling_ != Handling::WarnedBehindList))
                return "record " + std::to_string(i) + " starts inside the record list";
            if (i > 0 && offset < offsets_.back())
                return "record " + std::to_string(i) + " starts before the record in front of it";
            offsets_.push_back(offset);
        }
        // Record 0's header: at its listed offset, or directly behind the list.
        docHeader_ = handling_ == Handling::WarnedBehindList ? listEnd : offsets_[0];
        const size_t headerEnd = handling_ == Handling::WarnedBehindList ? file_.size() : RecordEnd(0);
        if (headerEnd < docHeader_ + kDocHeaderSize)
            return "the document header is cut short";
        compression = BigEndian(file_, docHeader_, 2);
        textLength = BigEndian(file_, docHeader_ + (id_ == "PNRdPPrs" ? 2 : 4), 4);
        if (handling_ != Handling::Accepted) {
            // The layout of these formats is not known here: every record after
            // record 0 is taken as text and no count or length is checked.
            textRecords = n_ - 1;
            checkLength = false;
            return {};
        }
        textRecords = BigEndian(file_, docHeader_ + 8, 2);
        if (textRecords > n_ - 1) {
            // The records that are there are read; the log tells what is missing.
            announcedRecords = textRecords;
            textRecords = n_ - 1;
        }
        if (id_ == "BOOKMOBI")
            return CheckMobi();
        return {};
    }

    // Record i's bytes: up to the next record, the last one to the end of the file.
    std::string_view Record(size_t i) const
    {
        size_t start = std::min(offsets_[i], file_.size());
        return file_.substr(start, RecordEnd(i) - start);
    }

    // Trailing entries a Mobipocket writer hangs behind each text record's data.
    std::string_view TextOf(std::string_view record) const
    {
        size_t size = record.size();
        for (int bit = 1; bit < 16; ++bit) {
            if (extraFlags_ & (1u << bit))
                size -= std::min(size, TrailingEntrySize(record.substr(0, size)));
        }
        if ((extraFlags_ & 1) && size > 0)
            size -= std::min(size, static_cast<size_t>((static_cast<unsigned char>(record[size - 1]) & 3) + 1));
        return record.substr(0, size);
    }

    size_t Records() const { return n_; }

    uint32_t compression = 0;
    uint32_t textLength = 0;
    size_t textRecords = 0;
    bool checkLength = true;
    bool encrypted = false;
    size_t missingFrom = 0;      // the first record that starts past the end of the file, or 0
    size_t announcedRecords = 0; // the header's count of text records when the file holds fewer

private:
    size_t RecordEnd(size_t i) const { return std::min(i + 1 < n_ ? offsets_[i + 1] : file_.size(), file_.size()); }

    std::string CheckMobi()
    {
        std::string_view header = Record(0);
        encrypted = BigEndian(header, 12, 2) != 0;
        // The Mobipocket header behind the 16 bytes: its length, its version, and
        // from version 5 on the flags of the trailing entries of text records.
        if (header.size() >= 40 && header.substr(16, 4) == "MOBI") {
            size_t length = BigEndian(header, 20, 4);
            size_t version = BigEndian(header, 36, 4);
            if (length >= 0xE4 && version >= 5 && header.size() >= 0xF4)
                extraFlags_ = BigEndian(header, 0xF2, 2);
        }
        return {};
    }

    // The size of one trailing entry: a number written backwards from the end
    // of the record, seven bits a byte, the byte with the top bit set first.
    static size_t TrailingEntrySize(std::string_view data)
    {
        size_t value = 0;
        int shift = 0;
        for (size_t at = data.size(); at > 0 && shift < 28;) {
            unsigned char byte = static_cast<unsigned char>(data[--at]);
            value |= static_cast<size_t>(byte & 0x7F) << shift;
            shift += 7;
            if (byte & 0x80)
                break;
        }
        return value;
    }

    std::string_view file_;
    std::string id_;
    Handling handling_;
    size_t n_ = 0;
    std::vector<size_t> offsets_;
    size_t docHeader_ = 0;
    uint32_t extraFlags_ = 0;
};

// The first text records unpacked, quietly, until they hold at least wanted
// bytes of text, and whether any record brings a "<" into the text; none
// when that is all the text there is.
std::optional<clsPDBConv::TextStart> StartOfText(const Layout& layout, bool compressed, size_t wanted)
{
    clsPDBConv::TextStart start;
    palmdoc::OutputBuffer output;
    size_t i = 1;
    for (; i <= layout.textRecords && output.bytes.size() < wanted; ++i) {
        const std::string_view record = layout.TextOf(layout.Record(i));
        if (compressed)
            palmdoc::DecompressRecord(record, output);
        else
            output.bytes.append(record);
    }
    if (i > layout.textRecords)
        return std::nullopt;
    start.HoldsTag = output.bytes.find('<') != std::string::npos;
    size_t yield = output.bytes.size();
    for (; i <= layout.textRecords && !start.HoldsTag; ++i) {
        const std::string_view record = layout.TextOf(layout.Record(i));
        if (compressed) {
            const palmdoc::RecordScan scan = palmdoc::ScanRecord(record, yield, '<');
            yield += scan.yield;
            start.HoldsTag = scan.found;
        } else {
            start.HoldsTag = record.find('<') != std::string_view::npos;
        }
    }
    rt::EraseNul(output.bytes);
    start.Text = std::move(output.bytes);
    return start;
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
    ReportRecordEnd(palmdoc::DecompressRecord(record, output));
}

void clsPDBConv::ReportRecordEnd(palmdoc::RecordEnd end)
{
    switch (end) {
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

bool clsPDBConv::HeadRefused(const std::string& Filename)
{
    try {
        const std::string head = rt::ReadFileHead(Filename, kHeaderSize + 1);
        return head.size() >= kHeaderSize + 1 && HandlingOf(head.substr(60, 8)) == Handling::Refused;
    } catch (...) {
        return false;
    }
}

bool clsPDBConv::ConvertFile(const std::string& Filename, bool Quiet, rt::FileReadAhead readAhead)
{
    ConvertedString.clear();
    BookFolder.clear();
    cSharedFileSubs& files = cSharedFileSubs::Instance();
    if (!files.FileExists(Filename)) {
        RaiseError(Tr("File does not exist"));
        return false;
    }
    RaiseProgress(Tr("Loading..."), 0, 0);
    BusyPointer pointer;

    // A file that cannot be read as a book: the reason goes to the log, the
    // message to the caller, and after a pause the conversion gives up.
    auto refuse = [&](const std::string& message, const std::string& reason) {
        cSharedLogging::Instance().LogEvent(message + ": " + reason);
        RaiseError(Tr(message));
        cSHAREDDelay::Instance().Delay(1.5f);
        pointer.Normal();
    };

    bool compressed = false;
    bool finished = false;
    bool converted = rt::Guard("ConvertFile", kModule, [&] {
        auto tooShort = [&] {
            pointer.Normal();
            RaiseError(Tr("File is too short."));
        };
        std::string file;
        try {
            file = rt::ReadFileHead(Filename, kHeaderSize + 1);
        } catch (...) {
            // Unreadable: the whole read fails as well, and records why.
            files.LoadTextFile(Filename, file);
        }
        if (file.size() < kHeaderSize + 1)
            return tooShort();

        BookFolder = files.PathOnly(Filename);

        const std::string id = file.substr(60, 8);
        cSharedLogging::Instance().LogEvent("File ID: " + id);
        const Handling handling = HandlingOf(id);
        if (handling == Handling::Refused) {
            readAhead.Cancel();
            if (!Quiet) {
                pointer.Normal();
                const std::string message = Tr("Sorry, I don't recognise PDB format") + " " + PrintableType(id);
                if (Refused)
                    Refused(message);
                else
                    rt::Interaction().MsgBox(message, rt::vbOKOnly, "");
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

        // The type is one this reader opens: the whole file.
        files.LoadTextFile(Filename, file, std::move(readAhead));
        if (file.size() < kHeaderSize + 1)
            return tooShort();
        Layout layout(file, id, handling);
        if (std::string problem = layout.Check(); !problem.empty())
            return refuse("Error in file", problem);
        if (layout.compression == kHuffCdic)
            return refuse("The book is packed in a way this reader cannot unpack.", "Huffman (HUFF/CDIC) compression");
        if (layout.compression != 1 && layout.compression != 2)
            return refuse("Error in file", "unknown compression " + std::to_string(layout.compression));
        if (layout.encrypted)
            return refuse("The book is encrypted and cannot be read.", "encrypted Mobipocket book");
        compressed = layout.compression == 2;

        if (TextBegun) {
            // Made aside from the conversion: a failure here changes nothing in it.
            std::optional<TextStart> start;
            try {
                start = StartOfText(layout, compressed, Wanted);
            } catch (...) {
            }
            if (start)
                TextBegun(*start);
        }

        palmdoc::OutputBuffer output;
        const int parts = static_cast<int>(layout.Records()) - 1;
        RaiseProgress(Tr("Found ") + std::to_string(parts) + Tr(" parts. Unpacking ..."), 0, 1);
        // The text is unpacked into capacity reserved once: what the records can
        // yield at most, or less when the header's length (a hint only) and
        // one more record's most fit in it.
        size_t recordBytes = 0;
        size_t largestRecord = 0;
        // The records follow one another in the file (Check refuses a list
        // that goes back), so a stored book's text is gathered at the front
        // of the file's own bytes, each record moved no later than it lies.
        for (size_t i = 1; i <= layout.textRecords; ++i) {
            const size_t size = layout.TextOf(layout.Record(i)).size();
            recordBytes += size;
            largestRecord = std::max(largestRecord, size);
        }
        bool unpacked = false;
        if (compressed) {
            const size_t most = std::min(palmdoc::kMaxYield * recordBytes,
                                         layout.textLength + palmdoc::kMaxYield * largestRecord);
            output.bytes.reserve(most + palmdoc::kSpareCapacity);
            // The part the header says the text takes is prefaulted whole.
            rt::Prefault(output.bytes.data(), std::min<size_t>(most, layout.textLength));
            // A long book's records are unpacked in parallel, each straight
            // to its place, when each refers only to its own text.
            if (const unsigned workers = rt::WorkersFor(std::min<size_t>(layout.textLength, most)); workers > 0) {
                std::vector<std::string_view> records;
                records.reserve(layout.textRecords);
                for (size_t i = 1; i <= layout.textRecords; ++i)
                    records.push_back(layout.TextOf(layout.Record(i)));
                std::vector<palmdoc::RecordEnd> ends;
                unpacked = palmdoc::DecompressRecordsInParallel(records, output, ends, workers);
                if (unpacked) {
                    for (const palmdoc::RecordEnd end : ends)
                        ReportRecordEnd(end);
                }
            }
        }
        size_t gathered = 0;
        for (size_t i = 1; i <= layout.textRecords && !unpacked; ++i) {
            std::string_view record = layout.TextOf(layout.Record(i));
            if (compressed) {
                DecompressAndSave(record, output);
            } else {
                std::memmove(file.data() + gathered, record.data(), record.size());
                gathered += record.size();
            }
        }
        if (!compressed) {
            // The file's bytes become the text: a large book is not held twice.
            file.resize(gathered);
            ConvertedString = std::move(file);
        }
        RaiseProgress(Tr("Unpacked ") + std::to_string(parts) + Tr(" parts."), 0, 1);

        const size_t decoded = compressed ? output.bytes.size() : ConvertedString.size();
        if (compressed) {
            // A zero byte (a literal, or a back-reference of distance 0) is no
            // character: it is left out, and the text goes on after it.
            std::string& text = output.bytes;
            rt::EraseNul(text);
            size_t last = text.find_last_not_of(' ');
            text.resize(last == std::string::npos ? 0 : last + 1);
            ConvertedString = std::move(text);
        }
        // Every text record lies past the end of the file: there is no text.
        if (layout.missingFrom == 1 && ConvertedString.empty())
            return refuse("Error in file", "every text record lies past the end of the file");
        // Less text than the header announces. Some writers count each line
        // end as CR LF and store a line feed alone: that is no shortfall. A
        // real one (a file cut short, records missing) is logged, and the book
        // shows the text that is there.
        cSharedLogging& log = cSharedLogging::Instance();
        if (layout.missingFrom != 0)
            log.LogEvent("The file is cut short: records " + std::to_string(layout.missingFrom) + " to " +
                         std::to_string(layout.Records() - 1) + " are missing");
        if (layout.announcedRecords != 0)
            log.LogEvent("The header counts " + std::to_string(layout.announcedRecords) +
                         " text records, the file holds " + std::to_string(layout.Records() - 1));
        if (layout.checkLength && decoded < layout.textLength) {
            // Short by no more than its line feeds without a carriage return
            // in front: counted only as far as the shortfall.
            const std::string& text = ConvertedString;
            const size_t shortBy = layout.textLength - decoded;
            size_t lineFeeds = 0;
            for (size_t k = text.find('\n'); k != std::string::npos && lineFeeds < shortBy; k = text.find('\n', k + 1)) {
                if (k == 0 || text[k - 1] != '\r')
                    ++lineFeeds;
            }
            if (lineFeeds < shortBy)
                log.LogEvent("The text ends after " + std::to_string(decoded) + " of the " +
                             std::to_string(layout.textLength) + " bytes the header announces");
        }
        finished = true;
    });
    if (!converted && compressed)
        ConvertedString.clear();
    return converted && finished;
}
