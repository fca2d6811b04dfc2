#include "formats/clsNewImages.h"

#include <QGuiApplication>
#include <QImageReader>
#include <QScreen>

#include <filesystem>
#include <limits>
#include <optional>
#include <system_error>

#include "core/cSharedLogging.h"
#include "platform/AppPaths.h"
#include "platform/Cp1252.h"
#include "platform/Guard.h"
#include "platform/RtError.h"

namespace fs = std::filesystem;

namespace {

const char* const kModule = "clsNewImages";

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

// Finds an existing file whose name matches path without regard to case: the
// picture names of a book are upper-cased before they are looked up, and the
// file system tells case apart. base (code-page text, may be empty for the
// current folder) is taken as it stands; the components of relative are
// matched one by one.
std::optional<std::string> FindFileNoCase(const std::string& base, const std::string& relative)
{
    std::string joined = base + relative;
    if (IsFile(fs::path(rt::NativePath(joined))))
        return joined;

    std::string current = base;
    size_t pos = 0;
    if (current.empty() && !relative.empty() && relative[0] == '/') {
        current = "/";
        pos = 1;
    }
    while (pos <= relative.size()) {
        size_t slash = relative.find('/', pos);
        std::string part = relative.substr(pos, slash == std::string::npos ? std::string::npos : slash - pos);
        bool last = slash == std::string::npos;
        pos = last ? relative.size() + 1 : slash + 1;
        if (part.empty() || part == ".") {
            if (last)
                return std::nullopt;
            continue;
        }
        std::string prefix = current.empty() ? std::string() : current;
        if (!prefix.empty() && prefix.back() != '/')
            prefix += '/';
        std::string exact = prefix + part;
        std::error_code ec;
        fs::path exactNative(rt::NativePath(exact));
        if (part == ".." || fs::exists(exactNative, ec)) {
            current = exact;
        } else {
            fs::path folder(rt::NativePath(prefix.empty() ? std::string(".") : prefix));
            std::optional<std::string> match;
            for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
                std::optional<std::string> name = rt::FromNativePath(it->path().filename().string());
                if (name && cp1252::EqualsNoCase(*name, part)) {
                    match = prefix + *name;
                    break;
                }
            }
            if (!match)
                return std::nullopt;
            current = *match;
        }
        if (last)
            return IsFile(fs::path(rt::NativePath(current))) ? std::optional<std::string>(current) : std::nullopt;
    }
    return std::nullopt;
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

double clsNewImages::ImageTop(int16_t Index)
{
    double value = 0;
    rt::Guard("ImageTop", kModule, [&] {
        ImageBox* box = Box(Index);
        if (!box)
            rt::Raise(rt::errSubscript);
        value = box->Top;
    });
    return value;
}

void clsNewImages::ImageTop(int16_t Index, double vTop)
{
    rt::Guard("ImageTop", kModule, [&] {
        ImageBox* box = Box(Index);
        if (!box)
            rt::Raise(rt::errSubscript);
        box->Top = vTop;
    });
}

double clsNewImages::ImageLeft(int16_t Index)
{
    double value = 0;
    rt::Guard("ImageLeft", kModule, [&] {
        ImageBox* box = Box(Index);
        if (!box)
            rt::Raise(rt::errSubscript);
        value = box->Left;
    });
    return value;
}

void clsNewImages::ImageLeft(int16_t Index, double vLeft)
{
    rt::Guard("ImageLeft", kModule, [&] {
        ImageBox* box = Box(Index);
        if (!box)
            rt::Raise(rt::errSubscript);
        box->Left = vLeft;
    });
}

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
        size_t start = cp1252::FindNoCase(LoadedString, tagStart);
        while (start != 0) {
            size_t end = LoadedString.find(tagEnd, start - 1);
            if (end == std::string::npos)
                break; // a tag that never ends: the text from it on stays as it is
            std::string tag = LoadedString.substr(start - 1, end - (start - 1) + 1);
            std::string name = ExtractFilename(tag);
            std::optional<std::string> found;
            if (!name.empty() && paths.size() < static_cast<size_t>(std::numeric_limits<int16_t>::max())) {
                found = FindFileNoCase(SourcePath, name);
                if (!found)
                    found = FindFileNoCase("", name);
            }
            std::string replacement;
            if (found) {
                paths.push_back(*found);
                replacement = "[IMG=" + std::to_string(paths.size() - 1) + "]";
            }
            LoadedString.replace(start - 1, tag.size(), replacement);
            start = cp1252::FindNoCase(LoadedString, tagStart, start + replacement.size());
        }
    });
    cSharedLogging::Instance().AddDebug("Loaded " + std::to_string(paths.size()) + " images");
    LoadImagesFromList(paths);
}

void clsNewImages::LoadImagesFromList(const std::vector<std::string>& paths)
{
    ClearAll();
    loaded_ = true;
    const double twips = TwipsPerPixel();
    for (const std::string& path : paths) {
        rt::Guard("LoadImagesFromList", kModule, [&] {
            if (!IsFile(fs::path(rt::NativePath(path))))
                return;
            ImageBox box;
            box.Path = path;
            QImageReader reader(QString::fromStdString(rt::NativePath(path)));
            reader.setAutoTransform(true);
            box.Picture = reader.read();
            if (!box.Picture.isNull()) {
                box.Width = box.Picture.width() * twips;
                box.Height = box.Picture.height() * twips;
            }
            boxes_.push_back(std::move(box));
            ++imageCount_;
        });
    }
}
