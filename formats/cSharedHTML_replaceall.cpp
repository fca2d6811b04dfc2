// The replace-all members and the cutting at NUL: the service's face of the
// shared replace-all functions.
#include "formats/cSharedHTML.h"

#include "formats/cSharedHTML_Replace.h"

// Each member hands its const string references on as string views to the cHtml function of the
// same name. The guard, the logged names and the case rule are all set there.
void cSharedHTML::ReplaceWith(std::string& WorkingString, const std::string& LookFor, const std::string& Replacement)
{
    cHtml::ReplaceWith(WorkingString, LookFor, Replacement);
}

void cSharedHTML::ReplaceWith_NC(std::string& WorkingString, const std::string& LookFor,
                                 const std::string& Replacement)
{
    cHtml::ReplaceWith_NC(WorkingString, LookFor, Replacement);
}

void cSharedHTML::MyReplace(std::string& StringToAlter, const std::string& LookFor, const std::string& ReplaceWith,
                            bool MatchCase)
{
    cHtml::MyReplace(StringToAlter, LookFor, ReplaceWith, MatchCase);
}

void cSharedHTML::MyReplaceNoCaps(std::string& StringToAlter, const std::string& LookFor,
                                  const std::string& ReplaceWith)
{
    cHtml::MyReplaceNoCaps(StringToAlter, LookFor, ReplaceWith);
}

// The cut is made in place on the caller's string.
void cSharedHTML::CutOffNull(std::string& StringToCut) { cHtml::CutOffNull(StringToCut); }
