/*
 * Converts paths between code-page text and the file system's UTF-8 spelling once each way, and
 * splits or joins them on the last "/" as plain text, without asking the file system.
 */
#include "platform/FsPath.h"

#include "platform/Cp1252.h"

namespace rt {

FsPath FsPath::Of(std::string_view codePage) { return FsPath(cp1252::ToUtf8(codePage)); }

std::optional<std::string> FsPath::CodePage() const { return cp1252::FromUtf8Exact(native_); }

FsPath FsPath::Folder() const
{
    const size_t slash = native_.rfind('/');
    return FsPath(slash == std::string::npos ? std::string() : native_.substr(0, slash));
}

std::string_view FsPath::LastStep() const
{
    const size_t slash = native_.rfind('/');
    return slash == std::string::npos ? std::string_view(native_) : std::string_view(native_).substr(slash + 1);
}

FsPath FsPath::Entry(const FsPath& name) const
{
    // No second "/" is added after an empty folder or one ending in "/": "" with "b" gives "b",
    // "a/" with "b" gives "a/b", "a" with "b" gives "a/b".
    if (native_.empty() || native_.back() == '/')
        return FsPath(native_ + name.native_);
    return FsPath(native_ + "/" + name.native_);
}

} // namespace rt
