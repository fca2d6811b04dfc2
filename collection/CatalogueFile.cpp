#include "collection/CatalogueFile.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

#include "platform/AppPaths.h"
#include "platform/Cp1252.h"
#include "platform/FileSystem.h"

namespace gutcat {

void ReplaceFileContents(const std::string& name, const std::string& text)
{
    const std::string target = rt::NativePath(name);
    std::string pattern = target + ".XXXXXX";
    const int fd = mkstemp(pattern.data());
    if (fd < 0)
        rt::RaiseErrno(errno);
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            const int err = errno;
            close(fd);
            unlink(pattern.c_str());
            rt::RaiseErrno(err);
        }
        done += static_cast<size_t>(n);
    }
    // mkstemp makes the file private; a catalogue is an ordinary file.
    fchmod(fd, 0644);
    if (close(fd) != 0 || std::rename(pattern.c_str(), target.c_str()) != 0) {
        const int err = errno;
        unlink(pattern.c_str());
        rt::RaiseErrno(err);
    }
}

std::string DecodeFetchedText(std::string_view bytes)
{
    static constexpr std::string_view bom = "\xEF\xBB\xBF";
    if (bytes.substr(0, bom.size()) == bom)
        bytes.remove_prefix(bom.size());
    if (cp1252::LooksLikeUtf8(bytes))
        return cp1252::FromUtf8(bytes);
    return std::string(bytes);
}

std::string InFolder(const std::string& folder, const std::string& name)
{
    if (folder.empty())
        return name;
    return rt::AddSlashIfMissing(folder) + name;
}

} // namespace gutcat
