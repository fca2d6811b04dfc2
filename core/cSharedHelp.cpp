#include "core/cSharedHelp.h"

#include <dirent.h>
#include <sys/stat.h>

#include <memory>

#include "platform/AppPaths.h"
#include "platform/Cp1252.h"
#include "platform/FileSystem.h"
#include "platform/Guard.h"
#include "platform/Shell.h"
#include "platform/Interaction.h"

namespace {

constexpr const char* kMissing = "Cannot find help file ";

// The entry of folder whose name equals name without regard to case, with
// the wanted kind; an exact match is preferred. "" when there is none.
std::string FindEntryNoCase(const std::string& folder, const std::string& name, bool wantFolder)
{
    auto isKind = [&](const std::string& path) {
        struct stat st {};
        if (::stat(rt::NativePath(path).c_str(), &st) != 0)
            return false;
        return wantFolder ? S_ISDIR(st.st_mode) : S_ISREG(st.st_mode);
    };
    const std::string exact = folder + "/" + name;
    if (isKind(exact))
        return exact;
    std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(rt::NativePath(folder).c_str()), &::closedir);
    if (!dir)
        return {};
    while (const dirent* entry = ::readdir(dir.get())) {
        const auto entryName = rt::FromNativePath(entry->d_name);
        if (!entryName || !cp1252::EqualsNoCase(*entryName, name))
            continue;
        const std::string candidate = folder + "/" + *entryName;
        if (isKind(candidate))
            return candidate;
    }
    return {};
}

void TellMissing(const std::string& path)
{
    rt::Interaction().MsgBox(kMissing + path, rt::vbOKOnly, "");
}

void ShowIndex(const char* procedure, const char* module)
{
    std::string found;
    bool exists = false;
    // A failure while looking counts as "missing".
    rt::Guard(procedure, module, [&] {
        found = cSharedHelp::FindHelpIndex();
        exists = !found.empty();
    });
    // Without a browser the desktop opens nothing: the user gets the page's
    // path to open elsewhere, as for a web address. The desktop's opener may
    // say so at once or only once it has tried; the user is told either way.
    if (exists)
        rt::Guard(procedure, module, [&] { rt::ShellOpen(found, "", [found] { rt::TellNoBrowser(found); }); });
    else
        rt::Guard(procedure, module, [&] { TellMissing(cSharedHelp::HelpIndexPath()); });
}

} // namespace

cSharedHelp& cSharedHelp::Instance()
{
    static cSharedHelp instance;
    return instance;
}

std::string cSharedHelp::HelpIndexPath() { return rt::ProgramFolder() + "/Help/Index.htm"; }

std::string cSharedHelp::FindHelpIndex()
{
    const std::string help = FindEntryNoCase(rt::ProgramFolder(), "Help", true);
    return help.empty() ? std::string() : FindEntryNoCase(help, "Index.htm", false);
}

void cSharedHelp::ShowHelp(QWidget* /*hWnd*/, const std::string& /*DisplayTopic*/)
{
    ShowIndex("ShowHelp", "cHelp");
}

void cSharedHelp::ShowHelpFile(const std::string& Helpfile)
{
    bool exists = false;
    rt::Guard("ShowHelpFile", "cHelp", [&] { exists = rt::FileExists(Helpfile); });
    if (exists) {
        rt::Guard("ShowHelpFile", "cHelp", [&] { rt::ShellOpen(Helpfile, rt::PathOnly(Helpfile)); });
    } else {
        rt::Guard("ShowHelpFile", "cHelp", [&] { TellMissing(Helpfile); });
    }
}

void showhelp(QWidget* /*hWnd*/, const std::string& /*DisplayTopic*/) { ShowIndex("sub showhelp", "modHelp"); }
