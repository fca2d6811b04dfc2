#include "reader/KeptReadingPage.h"

#include <QCryptographicHash>
#include <QDir>

#include <algorithm>
#include <string_view>
#include <vector>

#include "core/cSHAREDSubs.h"
#include "core/cSharedLogging.h"
#include "view/PageView.h"
#include "engine/ShownPages.h"
#include "platform/AppPaths.h"
#include "platform/FileSystem.h"
#include "platform/Removal.h"

namespace reader {

namespace {

// Pages of this many books are kept; the oldest go first.
constexpr size_t kKeptBooks = 64;
constexpr size_t kMaxRecord = 16u << 20;
// The ending of a record's name: the hash of its book's path, then this.
constexpr std::string_view kRecordSuffix = ".page";

std::string RecordFile(const std::string& book)
{
    const QByteArray hash = QCryptographicHash::hash(QByteArray::fromStdString(book), QCryptographicHash::Sha1);
    return KeptPagesFolder() + "/" + hash.toHex().toStdString() + std::string(kRecordSuffix);
}

// The book as it is now, the position and the program that laid it out:
// kept pages are drawn only for these.
std::string Source(const std::string& book, int32_t position)
{
    struct stat st {};
    if (!rt::StatPath(book, st) || !S_ISREG(st.st_mode))
        return {};
    return book + "\n" + std::to_string(static_cast<long long>(st.st_size)) + "\n" +
           std::to_string(static_cast<long long>(st.st_mtim.tv_sec)) + "." +
           std::to_string(static_cast<long long>(st.st_mtim.tv_nsec)) + "\n" + std::to_string(position) + "\n" +
           cSHAREDSubs::Instance().AppVersion();
}

} // namespace

std::string KeptPagesFolder() { return rt::DataFolder() + "/ReadingPages"; }

bool HasKeptReadingPage(const std::string& file) { return rt::FileExists(RecordFile(file)); }

void KeepReadingPage(PageView& view, const std::string& file, int32_t position)
{
    try {
        if (file.empty())
            return;
        const std::string record = RecordFile(file);
        std::optional<ShownPages> shown = view.ShownPagesNow();
        const std::string source = Source(file, position);
        if (!shown || source.empty()) {
            rt::RemoveRecord(record, kRecordSuffix, ShownPages::kMagic);
            return;
        }
        shown->Source = source;
        if (!QDir().mkpath(QString::fromStdString(rt::NativePath(KeptPagesFolder()))))
            return;
        // Read back only when whole and sound; a record lost to a crash only
        // means the book is laid out to its bookmark once more.
        rt::ReplaceRemakeableFile(record, shown->ToBytes());
        rt::KeepNewestFiles(KeptPagesFolder(), kRecordSuffix, kKeptBooks, ShownPages::kMagic);
    } catch (...) {
        cSharedLogging::Instance().LogEvent("The reading page of " + file + " could not be kept");
    }
}

void ForgetReadingPage(const std::string& file)
{
    try {
        // Only a record of ours goes: a file of that name without our mark stays.
        rt::RemoveRecord(RecordFile(file), kRecordSuffix, ShownPages::kMagic);
    } catch (...) {
        cSharedLogging::Instance().LogEvent("The kept reading page of " + file + " could not be removed");
    }
}

void ForgetReadingPages()
{
    try {
        // Only our records go: whatever else is in the folder is not ours.
        rt::RemoveRecords(KeptPagesFolder(), kRecordSuffix, ShownPages::kMagic);
    } catch (...) {
        cSharedLogging::Instance().LogEvent("The kept reading pages could not all be removed");
    }
}

bool ShowKeptReadingPage(PageView& view, const std::string& file, int32_t bookmark, bool coverShown)
{
    try {
        if (file.empty() || bookmark <= 0)
            return false;
        const std::string record = RecordFile(file);
        const long long length = rt::FileLength(record);
        if (length <= 0 || length > static_cast<long long>(kMaxRecord))
            return false;
        const std::optional<ShownPages> kept = ShownPages::FromBytes(rt::ReadWholeFile(record));
        if (!kept || kept->Source != Source(file, bookmark))
            return false;
        if (!view.DrawKeptPages(*kept, coverShown))
            return false;
        cSharedLogging::Instance().LogEvent("Showing the kept reading page");
        return true;
    } catch (...) {
        return false;
    }
}

} // namespace reader
