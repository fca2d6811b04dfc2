#pragma once
// Replace-all and NUL cutting of the HTML service. Every replace-all scans the
// text once from the left: each occurrence is replaced and the search goes on
// behind the inserted text, which is never examined again. An empty LookFor
// changes nothing. A failure is recorded in the action trail and the text is
// left as it was.
#include <string>
#include <string_view>

#include "platform/ReplaceAll.h"

namespace cHtml {

// Ignoring letter case (ASCII and the Windows-1252 letters).
void ReplaceWith(std::string& WorkingString, std::string_view LookFor, std::string_view Replacement);
// Exact character codes.
void ReplaceWith_NC(std::string& WorkingString, std::string_view LookFor, std::string_view Replacement);
// Exact when MatchCase is true, ignoring letter case otherwise.
void MyReplace(std::string& StringToAlter, std::string_view LookFor, std::string_view ReplaceWith,
               bool MatchCase);
// MyReplace with MatchCase true.
void MyReplaceNoCaps(std::string& StringToAlter, std::string_view LookFor, std::string_view ReplaceWith);
// Keeps what precedes the first NUL character.
void CutOffNull(std::string& StringToCut);

// The unguarded replace-all the operations above share.
using rt::ReplaceAll;

} // namespace cHtml
