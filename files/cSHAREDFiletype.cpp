/*
 * Fills one file's description from cSharedFileSubs's name, folder and date helpers plus a stat of
 * the file, and can add its whole text.
 */
#include "files/cSHAREDFiletype.h"

#include <sys/stat.h>

#include <cerrno>
#include <limits>

#include "files/FileSubsInternal.h"
#include "files/cSharedFileSubs.h"
#include "platform/RtError.h"

void cSHAREDFiletype::ReadFile(const std::string& Filename)
{
    cSharedFileSubs& files = cSharedFileSubs::Instance();
    strFilenameOnly = files.FileOnly(Filename);
    strPathOnly = files.PathOnly(Filename);
    dFileModDate = files.FileDate(Filename);
    // Only the modification time is read, so the creation date repeats it.
    dFileCreateDate = dFileModDate;
    struct stat st {};
    // Name, folder and dates are filled before this check, so a missing file or a folder raises
    // errFileNotFound with those fields already changed.
    if (!filesubs::Stat(Filename, st) || S_ISDIR(st.st_mode))
        rt::Raise(rt::errFileNotFound);
    lFileSize = st.st_size > std::numeric_limits<std::int32_t>::max() ? std::numeric_limits<std::int32_t>::max()
                                                                      : static_cast<std::int32_t>(st.st_size);
}

void cSHAREDFiletype::ReadFileWithContent(const std::string& Filename)
{
    // A missing file raises here, before any text is read.
    ReadFile(Filename);
    std::string text;
    cSharedFileSubs::Instance().ReadTextFile(Filename, text);
    strContent = text;
}
