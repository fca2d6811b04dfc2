/*
 * Looks up per-user folders by matching three of the shell's folder numbers to Qt's standard
 * writable locations. Each path is converted to code-page text and given a trailing separator. The
 * lookup runs inside rt::Guard, under procedure and module names chosen by the current library
 * form. The named wrappers only pass a fixed number through, while the temporary folder comes
 * straight from rt::SystemTempFolder. One shared instance is reached through Instance.
 */
#include "files/cSharedGetSpecialFolder.h"

#include <QDir>
#include <QStandardPaths>

#include "platform/AppPaths.h"
#include "platform/FileSystem.h"
#include "platform/Guard.h"
#include "platform/LibraryForm.h"

namespace {

// A system path as code-page text; nothing usable when the code page cannot hold it.
std::string FromSystem(const QString& path)
{
    // The Qt path goes through UTF-8 bytes to FromNativePath; when that yields no value, the empty
    // text tells GetSpecialFolder there is no usable path.
    const QByteArray utf8 = path.toUtf8();
    return rt::FromNativePath(std::string(utf8.constData(), static_cast<size_t>(utf8.size())))
        .value_or(std::string());
}

} // namespace

cSharedGetSpecialFolder& cSharedGetSpecialFolder::Instance()
{
    // A function-local static is built once, on the first call, and C++ makes that first
    // construction thread-safe.
    static cSharedGetSpecialFolder instance;
    return instance;
}

std::string cSharedGetSpecialFolder::GetSpecialFolder(QWidget* /*hWnd*/, std::int32_t identifier)
{
    std::string result;
    const bool older = rt::CurrentLibraryForm() == LibraryForm::Older;
    // result starts empty and is set only at the body's last step, so every early return leaves
    // the answer empty.
    rt::Guard(older ? "function getspecialfolder" : "GetSpecialFolder",
              older ? "mSHAREDGetSpecialFolder" : "cGetSpecialFolder", [&] {
                  QStandardPaths::StandardLocation location;
                  switch (identifier) {
                  case kDesktop: location = QStandardPaths::DesktopLocation; break;
                  case kPersonal: location = QStandardPaths::DocumentsLocation; break;
                  // For example, kLocalAppData (28) maps to GenericDataLocation; any other number,
                  // such as 1, returns from the body with result still empty.
                  case kLocalAppData: location = QStandardPaths::GenericDataLocation; break;
                  default: return; // a folder this system does not know
                  }
                  const std::string path = FromSystem(QStandardPaths::writableLocation(location));
                  if (path.empty())
                      return; // no file-system path for it
                  // One separator is appended whatever the path ends in.
                  result = path + "/";
              });
    return result;
}

std::string cSharedGetSpecialFolder::LocalAppsFolder(QWidget* hWnd)
{
    return GetSpecialFolder(hWnd, kLocalAppData);
}

std::string cSharedGetSpecialFolder::MyDocsFolder(QWidget* hWnd) { return GetSpecialFolder(hWnd, kPersonal); }

std::string cSharedGetSpecialFolder::DesktopFolder(QWidget* hWnd) { return GetSpecialFolder(hWnd, kDesktop); }

// The temporary folder is not looked up through GetSpecialFolder, so this lookup runs outside the
// guard.
std::string cSharedGetSpecialFolder::SystemTempFolder(QWidget* /*hWnd*/) { return rt::SystemTempFolder(); }
