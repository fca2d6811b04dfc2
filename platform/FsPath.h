#pragma once
// A path on the file system's side: the bytes the system calls take (UTF-8),
// kept apart in its type from the code-page text (std::string) in which the
// program holds every other path. A path crosses between the two sides once
// each way: Of spells a code-page path for the file system, CodePage reads a
// path the file system gave back as code-page text. Nothing converts an
// FsPath again, and no code-page text reaches a system call as an FsPath
// unless Of made it.
#include <optional>
#include <string>
#include <string_view>

namespace rt {

class FsPath {
public:
    FsPath() = default;
    // The code-page path as the file system spells it: the one conversion out.
    static FsPath Of(std::string_view codePage);
    // A path the system gave (a directory entry, realpath, a folder made from
    // a pattern): in the file system's spelling already.
    static FsPath Given(std::string native) { return FsPath(std::move(native)); }

    const std::string& native() const { return native_; }
    const char* c_str() const { return native_.c_str(); }
    bool empty() const { return native_.empty(); }
    // The path as code-page text: the one conversion back; none when the code
    // page cannot spell it.
    std::optional<std::string> CodePage() const;

    // The folder part, before the last "/" ("" when there is none).
    FsPath Folder() const;
    // The last step, after the last "/" (the whole path when there is none).
    std::string_view LastStep() const;
    // This folder's entry named name, which is spelt for the file system.
    FsPath Entry(const FsPath& name) const;

    bool operator==(const FsPath&) const = default;

private:
    explicit FsPath(std::string native) : native_(std::move(native)) {}
    std::string native_;
};

} // namespace rt
