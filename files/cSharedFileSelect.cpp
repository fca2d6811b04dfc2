/*
 * Turns the shared selection dialog into single calls for a folder, an input file, a prompted
 * file, an output file or several files. Each member builds its own cSharedFileSel and sets its
 * pattern or filter and start folder before the one dialog call. It then reads Cancelled and the
 * selected folder and name. Each body runs inside rt::Guard under its procedure name and this
 * module's name. The result is set before the body, so an early exit leaves the start folder, ""
 * or an empty collection.
 */
#include "files/cSharedFileSelect.h"

#include "files/cSharedFileSel.h"
#include "files/cSharedFileSubs.h"
#include "platform/Cp1252.h"
#include "platform/Guard.h"

namespace {

const char* const kModule = "mSHAREDFileSelect";

// Puts one separator between folder and name when the folder has no trailing one, through
// AddSlashIfMissing; the name is appended unchanged.
std::string Join(const std::string& folder, const std::string& name)
{
    return cSharedFileSubs::Instance().AddSlashIfMissing(folder) + name;
}

// Either separator counts, so a name that already holds a folder is taken as a full path.
bool HasFolder(const std::string& name) { return name.find_first_of("/\\") != std::string::npos; }

} // namespace

cSharedFileSelect& cSharedFileSelect::Instance()
{
    static cSharedFileSelect instance;
    return instance;
}

std::string cSharedFileSelect::GetPath(const std::string& PathString)
{
    std::string result = PathString;
    rt::Guard("GetPath", kModule, [&] {
        cSharedFileSel sel;
        sel.DefaultPath(PathString);
        sel.GetPath(0);
        // A cancel gives back the start folder, not an empty text.
        result = sel.Cancelled ? PathString : sel.SelectedPath;
    });
    return result;
}

std::string cSharedFileSelect::GetFile(const std::string& DefaultPath, const std::string& FileMask,
                                       const std::string& FilterName)
{
    std::string result;
    rt::Guard("GetFile", kModule, [&] {
        cSharedFileSel sel;
        // Mask and filter name together become one filter, e.g. "Text" and "*.txt" give
        // "Text|*.txt". A mask alone is a bare pattern, and no mask leaves the dialog unfiltered.
        if (!FileMask.empty() && !FilterName.empty())
            sel.Filter(FilterName + "|" + FileMask);
        else if (!FileMask.empty())
            sel.Filepattern(FileMask);
        sel.DefaultPath(DefaultPath);
        sel.GetFilename();
        result = sel.Cancelled ? std::string() : Join(sel.SelectedPath, sel.SelectedFilename);
    });
    return result;
}

std::string cSharedFileSelect::AskForFilename(const std::string& Prompt, const std::string& DefaultFile,
                                              const std::string& DefaultExtension)
{
    std::string result;
    rt::Guard("AskForFilename", kModule, [&] {
        cSharedFileSel sel;
        sel.Filepattern(DefaultExtension);
        sel.DefaultPath(cSharedFileSubs::Instance().PathOnly(DefaultFile));
        sel.WindowTitle = Prompt;
        sel.GetFilename();
        result = sel.Cancelled ? std::string() : Join(sel.SelectedPath, sel.SelectedFilename);
    });
    return result;
}

std::string cSharedFileSelect::GetOutputFilename(const std::string& Prompt, const std::string& DefaultPath,
                                                 const std::string& DefaultFile, const std::string& Filepattern)
{
    std::string result;
    rt::Guard("GetOutputFilename", kModule, [&] {
        cSharedFileSel sel;
        sel.Filepattern(cp1252::ToUpper(Filepattern));
        sel.DefaultPath(DefaultPath);
        sel.GetOutputFile(Prompt, DefaultFile, 0);
        if (sel.Cancelled)
            return;
        result = Join(sel.SelectedPath, sel.OutputFile);
        // E.g. Filepattern "*.csv" gives ".CSV". A search result of 0 means the name holds it
        // nowhere, so "report" becomes "report.CSV" while "Report.csv" is kept as chosen.
        const std::string ext = "." + cp1252::ToUpper(cSharedFileSubs::Instance().ExtOnly(Filepattern));
        if (cp1252::FindNoCase(result, ext) == 0)
            result += ext;
    });
    return result;
}

rt::Collection<std::string> cSharedFileSelect::GetFiles(const std::string& Directory, const std::string& FileMask)
{
    rt::Collection<std::string> files;
    rt::Guard("GetFiles", kModule, [&] {
        cSharedFileSel sel;
        if (!FileMask.empty())
            sel.Filepattern(FileMask);
        sel.DefaultPath(Directory);
        std::string dir = Directory;
        std::vector<std::string> names;
        std::int32_t count = 0;
        sel.GetMultiFiles(dir, names, count, 0);
        if (sel.Cancelled || names.empty())
            return;
        if (names.size() == 1) {
            // One file chosen: the dialog answers with its full path.
            files.Add(HasFolder(names[0]) ? names[0] : Join(dir, names[0]));
            return;
        }
        // Several: the dialog's folder comes first when a start folder was given.
        size_t first = 0;
        std::string folder = dir;
        // With a start folder, names[0] is the folder and the rest are file names: {"/home/u",
        // "a.txt"} gives "/home/u/a.txt". Without one, every name is joined to dir, which the
        // dialog call may have changed.
        if (!Directory.empty()) {
            folder = names[0];
            first = 1;
        }
        for (size_t i = first; i < names.size(); ++i)
            files.Add(Join(folder, names[i]));
    });
    return files;
}
