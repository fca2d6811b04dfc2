/*
 * Shows messages in the error report window. Each entry point builds its text and hands it to
 * ShowInNewWindow, which makes a fresh fSHAREDErrorRpt, shows it and releases it, each step under
 * rt::Guard tagged with the caller's procedure and module names. ShowSettingsError sends the older
 * library form to showerr and every other form to the instance's ShowErr; both paths reach the
 * same window and differ only in the names the guard is given.
 */
#include "core/cSHAREDShowError.h"

#include <memory>

#include "core/fSHAREDErrorRpt.h"
#include "platform/Guard.h"
#include "platform/RtError.h"

namespace {

// One window per call: created, filled, shown modally, then released, even
// when a step in between failed.
void ShowInNewWindow(const std::string& message, const std::string& helpPage, const char* procedure,
                     const char* module)
{
    std::unique_ptr<fSHAREDErrorRpt> window;
    rt::Guard(procedure, module, [&] { window = std::make_unique<fSHAREDErrorRpt>(); });
    // When making the window failed, the pointer stays null and showing is skipped, but the
    // release below still runs.
    if (window)
        rt::Guard(procedure, module, [&] { window->ShowError(message, helpPage); });
    // The release has its own guard, like the steps before it, so a failure while the window is
    // destroyed stays inside this helper.
    rt::Guard(procedure, module, [&] { window.reset(); });
}

} // namespace

cSHAREDShowError& cSHAREDShowError::Instance()
{
    // A function-local static, built on the first call; C++ makes that first construction happen
    // once even with several threads.
    static cSHAREDShowError instance;
    return instance;
}

void cSHAREDShowError::ShowErr(const std::string& ErrorMessage, const std::string& HelpPage)
{
    ShowInNewWindow(ErrorMessage, HelpPage, "ShowErr", "cShowError");
}

void cSHAREDShowError::ShowErrObj(const rt::RtError& oErr, const std::string& vSubname, const std::string& vModule,
                                  const std::string& HelpPage)
{
    std::string message;
    // If building the text fails, message stays empty and an empty report window is still shown;
    // for error 55 in Save of cSettings the text reads "Error 55 - <description> in Save of
    // cSettings".
    rt::Guard("showerrobj", "cShowError", [&] {
        message = "Error " + std::to_string(oErr.number()) + " - " + oErr.description() + " in " + vSubname +
                  " of " + vModule;
    });
    ShowInNewWindow(message, HelpPage, "showerrobj", "cShowError");
}

void showerr(const std::string& ErrorMessage, const std::string& HelpIndex)
{
    ShowInNewWindow(ErrorMessage, HelpIndex, "showerr", "mSHAREDShowError");
}

void ShowSettingsError(const std::string& message, LibraryForm form)
{
    if (form == LibraryForm::Older)
        showerr(message, "");
    else
        cSHAREDShowError::Instance().ShowErr(message, "");
}
