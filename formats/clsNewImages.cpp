#include "formats/clsNewImages.h"

#include <QGuiApplication>
#include <QImageReader>
#include <QScreen>

#include <filesystem>
#include <map>
#include <limits>
#include <optional>
#include <system_error>

#include "core/cSharedLogging.h"
#include "formats/InPlacePieces.h"
#include "platform/AppPaths.h"
#include "platform/Cp1252.h"
#include "platform/Guard.h"
#include "platform/RtError.h"

namespace fs = std::filesystem;

namespace {

const char* const kModule = "clsNewImages";

long long g_pixelLimit = clsNewImages::kMaxTotalPixels;

double TwipsPerPixel()
{
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        if (QScreen* screen = QGuiApplication::primaryScreen()) {
            double dpi = screen->logicalDotsPerInch();
            if (dpi > 0)
                return 1440.0 / dpi;
        }
    }
    return 15.0;
}

bool IsFile(const fs::path& path)
{
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

// A picture name that stays inside the book's folder: relative, without a
// drive, and without ".." among its parts.
bool StaysInside(const std::string& name)
{
    if (name.empty() || name[0] == '/' || (name.size() >= 2 && name[1] == ':'))
        return false;
    for (size_t pos = 0; pos <= name.size();) {
        size_t slash = name.find('/', pos);
        size_t end = slash == std::string::npos ? name.size() : slash;
        if (name.compare(pos, end - pos, "..") == 0)
            return false;
        pos = end + 1;
    }
    return true;
}

// The names in folders, each folder read once however many pictures are
// looked up in it: a folder's names by their lower-case form, the first the
// folder gives for each.
class FolderNames {
public:
    const std::string* Find(const std::string& folder, const std::string& name)
    {
        auto listed = folders_.find(folder);
        if (listed == folders_.end()) {
            listed = folders_.emplace(folder, std::map<std::string, std::string>()).first;
            std::error_code ec;
            for (fs::directory_iterator it(fs::path(rt::NativePath(folder)), ec), end; !ec && it != end;
                 it.increment(ec)) {
                if (std::optional<std::string> entry = rt::FromNativePath(it->path().filename().string()))
                    listed->second.emplace(cp1252::ToLower(*entry), std::move(*entry));
            }
        }
        const auto found = listed->second.find(cp1252::ToLower(name));
        return found == listed->second.end() ? nullptr : &found->second;
    }

private:
    std::map<std::string, std::map<std::string, std::string>> folders_;
};

// Finds the file that relative names inside folder, matching each part of
// the name without regard to case: the picture names of a book are
// upper-cased before they are looked up, and the file system tells case
// apart. A file that a link places outside folder is not found.
std::optional<std::string> FindFileNoCase(const std::string& folder, const std::string& relative, FolderNames& names)
{
    std::string current = folder.empty() ? std::string("./") : folder;
    if (current.back() != '/')
        current += '/';
    const std::string root = current;
    bool first = true;
    for (size_t pos = 0; pos <= relative.size();) {
        size_t slash = relative.find('/', pos);
        std::string part = relative.substr(pos, slash == std::string::npos ? std::string::npos : slash - pos);
        pos = slash == std::string::npos ? relative.size() + 1 : slash + 1;
        if (part.empty() || part == ".")
            continue;
        std::string prefix = current;
        if (!first && prefix.back() != '/')
            prefix += '/';
        first = false;
        std::error_code ec;
        if (fs::exists(fs::path(rt::NativePath(prefix + part)), ec)) {
            current = prefix + part;
            continue;
        }
        const std::string* match = names.Find(prefix, part);
        if (!match)
            return std::nullopt;
        current = prefix + *match;
    }
    if (current == root || !IsFile(fs::path(rt::NativePath(current))))
        return std::nullopt;
    std::error_code ec;
    const std::string base = fs::canonical(fs::path(rt::NativePath(root)), ec).string();
    const std::string target = ec ? std::string() : fs::canonical(fs::path(rt::NativePath(current)), ec).string();
    if (ec || target.size() <= base.size() || target.compare(0, base.size(), base) != 0 ||
        (base.back() != '/' && target[base.size()] != '/'))
        return std::nullopt;
    return current;
}

// Runs use on box under the guard named procedure; no box (an index out of
// range) is error 9, logged like any other failure.
template <class F>
void OnBox(const char* procedure, ImageBox* box, F&& use)
{
    rt::Guard(procedure, kModule, [&] {
        if (!box)
            rt::Raise(rt::errSubscript);
        use(*box);
    });
}

// One place or size of box, 0 when there is no box.
double BoxField(const char* procedure, ImageBox* box, double ImageBox::*field)
{
    double value = 0;
    OnBox(procedure, box, [&](const ImageBox& b) { value = b.*field; });
    return value;
}

void SetBoxField(const char* procedure, ImageBox* box, double ImageBox::*field, double value)
{
    OnBox(procedure, box, [&](ImageBox& b) { b.*field = value; });
}

} // namespace

clsNewImages& clsNewImages::Instance()
{
    static clsNewImages list;
    return list;
}

ImageBox* clsNewImages::Box(int16_t Index)
{
    if (Index < 0 || Index >= imageCount_ || static_cast<size_t>(Index) >= boxes_.size())
        return nullptr;
    return &boxes_[static_cast<size_t>(Index)];
}

const ImageBox* clsNewImages::Image(int16_t Index) { return Box(Index); }

double clsNewImages::ImageTop(int16_t Index) { return BoxField("ImageTop", Box(Index), &ImageBox::Top); }
void clsNewImages::ImageTop(int16_t Index, double vTop) { SetBoxField("ImageTop", Box(Index), &ImageBox::Top, vTop); }
double clsNewImages::ImageLeft(int16_t Index) { return BoxField("ImageLeft", Box(Index), &ImageBox::Left); }
void clsNewImages::ImageLeft(int16_t Index, double vLeft) { SetBoxField("ImageLeft", Box(Index), &ImageBox::Left, vLeft); }

void clsNewImages::ClearAll()
{
    boxes_.clear();
    imageCount_ = 0;
    loaded_ = false;
}

std::string clsNewImages::ExtractFilename(const std::string& tagText)
{
    std::string name;
    rt::Guard("ExtractFilename", kModule, [&] {
        const std::string tag = cp1252::ToUpper(tagText);
        size_t from = tag.find("SRC");
        if (from == std::string::npos)
            from = 0;
        size_t open = tag.find('"', from);
        if (open == std::string::npos)
            open = tag.find('\'', from);
        if (open == std::string::npos)
            return;
        // The closing quote: a double quote first, an apostrophe when there is none.
        size_t close = tag.find('"', open + 1);
        if (close == std::string::npos)
            close = tag.find('\'', open + 1);
        if (close == std::string::npos)
            return;
        name = tag.substr(open + 1, close - open - 1);
        for (char& c : name) {
            if (c == '\\')
                c = '/';
        }
        static const char* const hex = "0123456789ABCDEF";
        for (int code = 12; code <= 32; ++code) {
            std::string escape = "%";
            if (code >= 16)
                escape += hex[code / 16];
            escape += hex[code % 16];
            std::string replaced;
            size_t pos = 0;
            for (size_t at = name.find(escape); at != std::string::npos; at = name.find(escape, pos)) {
                replaced.append(name, pos, at - pos);
                replaced += static_cast<char>(code);
                pos = at + escape.size();
            }
            replaced.append(name, pos, std::string::npos);
            name = std::move(replaced);
        }
        name = cp1252::ToUpper(name);
    });
    return name;
}

void clsNewImages::LoadAllImages(const std::string& SourcePath, std::string& LoadedString, bool Preconverted)
{
    std::vector<std::string> paths;
    rt::Guard("LoadAllImages", kModule, [&] {
        const std::string tagStart = Preconverted ? "[IMG" : "<IMG";
        const char tagEnd = Preconverted ? ']' : '>';
        ClearAll();
        // One pass, written over the text as it is read (a long book is not
        // held twice), tag by tag, with each tag rewritten or dropped; a name
        // is looked up in the folder only once.
        std::map<std::string, std::optional<std::string>> lookedUp;
        FolderNames folderNames;
        InPlaceWriter rewritten(LoadedString);
        size_t from = 0; // 0-based: the first character not yet copied
        size_t start = cp1252::FindNoCase(LoadedString, tagStart);
        while (start != 0) {
            size_t end = LoadedString.find(tagEnd, start - 1);
            if (end == std::string::npos)
                break; // a tag that never ends: the text from it on stays as it is
            std::string tag = LoadedString.substr(start - 1, end - (start - 1) + 1);
            std::string name = ExtractFilename(tag);
            std::optional<std::string> found;
            // Pictures are looked up inside the book's folder only.
            if (!name.empty() && !StaysInside(name)) {
                cSharedLogging::Instance().AddDebug("Picture outside the book's folder refused: " + name,
                                                    "LoadAllImages", kModule);
            } else if (!name.empty() && paths.size() < static_cast<size_t>(std::numeric_limits<int16_t>::max())) {
                auto known = lookedUp.find(name);
                if (known == lookedUp.end())
                    known = lookedUp.emplace(name, FindFileNoCase(SourcePath, name, folderNames)).first;
                found = known->second;
            }
            rewritten.Keep(from, start - 1);
            if (found) {
                paths.push_back(*found);
                rewritten.Append("[IMG=" + std::to_string(paths.size() - 1) + "]");
            }
            from = end + 1;
            rewritten.Read(from);
            start = cp1252::FindNoCase(LoadedString, tagStart, from + 1);
        }
        // The rest after the last tag as it is. (Should a step fail half way,
        // the writer keeps the rest from the tag it was at.)
        rewritten.Keep(from, LoadedString.size());
        rewritten.Finish();
    });
    cSharedLogging::Instance().AddDebug("Loaded " + std::to_string(paths.size()) + " images");
    LoadImagesFromList(paths);
}

void clsNewImages::SetPixelLimitForTests(long long pixels) { g_pixelLimit = pixels > 0 ? pixels : kMaxTotalPixels; }

void clsNewImages::LoadImagesFromList(const std::vector<std::string>& paths)
{
    ClearAll();
    loaded_ = true;
    const double twips = TwipsPerPixel();
    // Each file is decoded once; its tags share the one picture. The
    // pictures decoded for a book hold at most g_pixelLimit pixels together.
    std::map<std::string, QImage> decoded;
    long long pixelsLeft = g_pixelLimit;
    for (const std::string& path : paths) {
        rt::Guard("LoadImagesFromList", kModule, [&] {
            if (!IsFile(fs::path(rt::NativePath(path))))
                return;
            ImageBox box;
            box.Path = path;
            auto known = decoded.find(path);
            if (known == decoded.end()) {
                QImage picture;
                QImageReader reader(QString::fromStdString(rt::NativePath(path)));
                reader.setAutoTransform(true);
                const QSize size = reader.size();
                const long long declared = size.isValid() ? static_cast<long long>(size.width()) * size.height() : 0;
                bool refused = declared > pixelsLeft;
                if (!refused) {
                    picture = reader.read();
                    refused = static_cast<long long>(picture.width()) * picture.height() > pixelsLeft;
                    if (refused)
                        picture = QImage();
                }
                if (refused)
                    cSharedLogging::Instance().AddAction("Picture refused, the book's pictures are too large together: " +
                                                             path,
                                                         "LoadImagesFromList", kModule);
                pixelsLeft -= static_cast<long long>(picture.width()) * picture.height();
                known = decoded.emplace(path, std::move(picture)).first;
            }
            box.Picture = known->second;
            if (!box.Picture.isNull()) {
                box.Width = box.Picture.width() * twips;
                box.Height = box.Picture.height() * twips;
            }
            boxes_.push_back(std::move(box));
            ++imageCount_;
        });
    }
}
