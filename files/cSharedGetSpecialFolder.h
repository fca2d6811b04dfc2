#pragma once
// Where the desktop keeps a few per-user folders and the temporary folder.
// Every answer is a folder path ending in the separator, or an empty text
// when the system gives no path. The folders are the XDG ones: local
// application data is the user's data folder (XDG_DATA_HOME).
#include <cstdint>
#include <string>

class QWidget;

class cSharedGetSpecialFolder {
public:
    // The process-wide instance, created on first use.
    static cSharedGetSpecialFolder& Instance();

    // hWnd: the window asking; kept for the callers' sake, nothing is shown.
    std::string LocalAppsFolder(QWidget* hWnd = nullptr);
    std::string MyDocsFolder(QWidget* hWnd = nullptr);
    // The temporary folder (TMPDIR, else /tmp) as the system reports it,
    // ending in the separator.
    std::string SystemTempFolder(QWidget* hWnd = nullptr);
    std::string DesktopFolder(QWidget* hWnd = nullptr);

    // The shell's folder numbers the lookups use.
    static constexpr std::int32_t kDesktop = 0;
    static constexpr std::int32_t kPersonal = 5;
    static constexpr std::int32_t kLocalAppData = 28;

protected:
    // The folder for one of the shell's folder numbers with one separator
    // appended; empty for a number this system has no folder for.
    std::string GetSpecialFolder(QWidget* hWnd, std::int32_t identifier);
};
