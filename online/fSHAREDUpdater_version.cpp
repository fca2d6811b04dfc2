// The update version file and the version order.
//
// The version file is text: line 1 the offered version ("1.5.29", "1.5.28b";
// a fourth and later field ignored), line 2 the package address in which
// "@@@" stands for the version token, an optional line 3 the package's
// SHA-256 in hexadecimal; further lines are ignored. Lines end in LF or CR LF.
#include <QUrl>

#include <algorithm>
#include <cctype>
#include <climits>
#include <string>
#include <vector>

#include "core/cSHAREDSettings.h"
#include "core/cSharedLogging.h"
#include "online/fSHAREDUpdater.h"
#include "platform/Blanks.h"
#include "platform/Cp1252.h"
#include "platform/Variant.h"

namespace {

// Module name given with the overflow entry that StoreField writes to the log.
constexpr const char* kModule = "fSharedUpdater";

// Removes every CR anywhere in the text, not just a trailing one, so a CR LF line loses its CR
// wherever it was split.
std::string WithoutCr(std::string text)
{
    std::erase(text, '\r');
    return text;
}

// The leading number of a field: blanks skipped, an optional sign, decimal
// digits up to the first other character; 0 without digits. Saturates far
// outside the 16-bit range, which the caller refuses anyway.
long long LeadingNumber(const std::string& field)
{
    size_t at = 0;
    // Only spaces are skipped; a tab before the digits leaves no digits, so the field counts as 0.
    while (at < field.size() && field[at] == ' ')
        ++at;
    bool negative = false;
    if (at < field.size() && (field[at] == '+' || field[at] == '-')) {
        negative = field[at] == '-';
        ++at;
    }
    long long value = 0;
    while (at < field.size() && std::isdigit(static_cast<unsigned char>(field[at]))) {
        // The clamp at LLONG_MAX / 20 keeps the next step from overflowing: at most that value
        // times 10 plus 9 stays below LLONG_MAX. Negating the clamped value also fits.
        value = std::min<long long>(value * 10 + (field[at] - '0'), LLONG_MAX / 20);
        ++at;
    }
    return negative ? -value : value;
}

// Stores a field's value when it fits 16 bits; otherwise logs the overflow and keeps the old value.
void StoreField(const std::string& field, std::int16_t& out)
{
    const long long value = LeadingNumber(field);
    // For example, "40000" lies above 32767, so it is logged and out keeps what it held. In
    // ExtractVersionFromWebFile that is the 0 it wrote beforehand.
    if (value < INT16_MIN || value > INT16_MAX) {
        cSharedLogging::Instance().AddAction("Overflow(6)", "ExtractVersionFromAppVer", kModule);
        return;
    }
    out = static_cast<std::int16_t>(value);
}

// The result always has at least one piece. Empty text gives one empty piece, and "a..b" gives
// "a", "", "b".
std::vector<std::string> SplitAll(const std::string& text, char at)
{
    std::vector<std::string> pieces;
    size_t from = 0;
    for (;;) {
        const size_t next = text.find(at, from);
        pieces.push_back(text.substr(from, next == std::string::npos ? std::string::npos : next - from));
        if (next == std::string::npos)
            return pieces;
        from = next + 1;
    }
}

bool IsHexDigest(const std::string& text)
{
    return text.size() == 64 &&
           std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isxdigit(c) != 0; });
}

} // namespace

bool fSHAREDUpdater::ExtractVersionFromAppVer(const std::string& text, std::int16_t& Major, std::int16_t& Minor,
                                              std::int16_t& Revision, std::string& Suffix)
{
    const std::vector<std::string> pieces = SplitAll(text, '.');
    // For "1.5" this returns before any output is written.
    if (pieces.size() < 3)
        return false;
    StoreField(pieces[0], Major);
    StoreField(pieces[1], Minor);
    StoreField(pieces[2], Revision);
    // The suffix is what follows as many characters as the revision's decimal text has.
    const size_t digits = std::to_string(Revision).size();
    const std::string& third = pieces[2];
    // When the third field is exactly as long as the revision's text, Suffix keeps its old
    // contents. A shorter field, such as an empty one, clears it.
    if (third.size() != digits)
        Suffix = third.size() > digits ? third.substr(digits) : std::string();
    return true;
}

bool fSHAREDUpdater::ExtractVersionFromWebFile(const std::string& DataString, std::int16_t& NewMajor,
                                               std::int16_t& NewMinor, std::int16_t& NewMinorRevision,
                                               std::string& RevLetter, std::string& ProgURL)
{
    // These zeroes are also what an overflowing field leaves behind, because StoreField keeps the
    // old value.
    NewMajor = NewMinor = NewMinorRevision = 0;
    RevLetter.clear();
    ProgURL.clear();
    const size_t firstLf = DataString.find('\n');
    // Without any LF, even a valid first line such as "1.5.29" gives false.
    if (firstLf == std::string::npos)
        return false;
    const size_t secondLf = DataString.find('\n', firstLf + 1);
    const std::string line1 = WithoutCr(DataString.substr(0, firstLf));
    const std::string line2 = DataString.substr(
        firstLf + 1, secondLf == std::string::npos ? std::string::npos : secondLf - firstLf - 1);
    const bool result = ExtractVersionFromAppVer(line1, NewMajor, NewMinor, NewMinorRevision, RevLetter);
    ProgURL = WithoutCr(line2);
    // The token is built even after a false result; a zeroed version gives "000".
    const std::string token = VersionToken(Version{NewMajor, NewMinor, NewMinorRevision, RevLetter});
    // The search resumes after the inserted token so it does not scan its own replacement.
    // "QRL@@@.exe" with 1.5.28b becomes "QRL1528b.exe".
    for (size_t at = ProgURL.find("@@@"); at != std::string::npos; at = ProgURL.find("@@@", at + token.size()))
        ProgURL.replace(at, 3, token);
    return result;
}

std::string fSHAREDUpdater::PublishedHash(const std::string& DataString)
{
    const std::vector<std::string> lines = SplitAll(DataString, '\n');
    // Two lines and a final LF give three pieces; the empty third one then fails the digest test.
    if (lines.size() < 3)
        return "";
    std::string hash = rt::TrimBlanks(WithoutCr(lines[2]));
    if (!IsHexDigest(hash))
        return "";
    // Lower-casing makes upper- and lower-case hexadecimal in the file publish the same hash.
    std::transform(hash.begin(), hash.end(), hash.begin(), [](unsigned char c) { return std::tolower(c); });
    return hash;
}

bool fSHAREDUpdater::ResponseRejected(const std::string& response)
{
    if (rt::TrimBlanks(response).empty())
        return true;
    std::string upper = response;
    std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return std::toupper(c); });
    // "<HTML" is matched in any letter case and anywhere in the response, not only at its start.
    return upper.find("<HTML") != std::string::npos;
}

bool fSHAREDUpdater::IsNewer(const Version& offered, const Version& own)
{
    // The fields compare as numbers, so 1.10.0 is newer than 1.9.9.
    if (offered.Major != own.Major)
        return offered.Major > own.Major;
    if (offered.Minor != own.Minor)
        return offered.Minor > own.Minor;
    if (offered.Revision != own.Revision)
        return offered.Revision > own.Revision;
    // By character code: unsigned bytes, a longer text after its own beginning.
    return std::lexicographical_compare(own.Suffix.begin(), own.Suffix.end(), offered.Suffix.begin(),
                                        offered.Suffix.end(), [](char a, char b) {
                                            // Comparing as unsigned places bytes above 127 after
                                            // the ASCII letters.
                                            return static_cast<unsigned char>(a) < static_cast<unsigned char>(b);
                                        });
}

std::string fSHAREDUpdater::DisplayText(const Version& v)
{
    return std::to_string(v.Major) + "." + std::to_string(v.Minor) + "." + std::to_string(v.Revision) + v.Suffix;
}

std::string fSHAREDUpdater::VersionToken(const Version& v)
{
    // Worked case: {1, 5, 28, "b"} gives "1528b", with no separators between the fields.
    return std::to_string(v.Major) + std::to_string(v.Minor) + std::to_string(v.Revision) + v.Suffix;
}

std::string fSHAREDUpdater::UpdateServer()
{
    std::string server = rt::CStr(cSHAREDSettings::Instance().sGet("UpdateServer", rt::Variant(kDefaultUpdateServer)));
    server = rt::TrimBlanks(server);
    // A setting that is present but blank also falls back to the default server.
    if (server.empty())
        server = kDefaultUpdateServer;
    // Trailing slashes are stripped so that appending "/versions/..." never produces "//".
    while (!server.empty() && server.back() == '/')
        server.pop_back();
    return server;
}

std::string fSHAREDUpdater::VersionFileAddress() { return UpdateServer() + "/versions/QRL_current.txt"; }

std::string fSHAREDUpdater::DetailsFileAddress() { return UpdateServer() + "/versions/QRL_details.txt"; }

bool fSHAREDUpdater::SecureAddress(const std::string& url)
{
    const QUrl address(cp1252::ToQString(rt::TrimBlanks(url)), QUrl::StrictMode);
    // An address without a host, such as a relative path, fails here whatever its scheme.
    if (!address.isValid() || address.host().isEmpty())
        return false;
    const QString scheme = address.scheme().toLower();
    if (scheme == "https")
        return true;
    const QString host = address.host().toLower();
    return scheme == "http" && (host == "127.0.0.1" || host == "localhost" || host == "::1");
}
