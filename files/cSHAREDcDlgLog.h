#pragma once
// Procedure names the dialog classes log under. The older library form logs
// them in lower case, property procedures as "get " or "let " and the name.
#include <string>

#include "platform/Cp1252.h"
#include "platform/LibraryForm.h"

namespace dlglog {

inline bool Older() { return rt::CurrentLibraryForm() == LibraryForm::Older; }

inline std::string Proc(const std::string& name) { return Older() ? cp1252::ToLower(name) : name; }

inline std::string Get(const std::string& property)
{
    return Older() ? "get " + cp1252::ToLower(property) : property;
}

inline std::string Let(const std::string& property)
{
    return Older() ? "let " + cp1252::ToLower(property) : property;
}

} // namespace dlglog
