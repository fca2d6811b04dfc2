#pragma once
// Shows errors the user must know about in the error report window.
#include <string>

#include "platform/LibraryForm.h"

namespace rt {
class RtError;
}

class cSHAREDShowError {
public:
    // The process-wide instance, created on first use.
    static cSHAREDShowError& Instance();

    // Opens a new report window for the message, waits until the user closes it, then releases it.
    void ShowErr(const std::string& ErrorMessage, const std::string& HelpPage = "");
    // The same with "Error <number> - <description> in <vSubname> of <vModule>".
    void ShowErrObj(const rt::RtError& oErr, const std::string& vSubname, const std::string& vModule,
                    const std::string& HelpPage = "");
};

// The stub reader's and the folder converter's form of ShowErr.
void showerr(const std::string& ErrorMessage, const std::string& HelpIndex = "");

// The settings store's error report (cSHAREDSettings::SetErrorReport): showerr
// in the older library form, else ShowErr.
void ShowSettingsError(const std::string& message, LibraryForm form);
