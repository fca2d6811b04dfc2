#pragma once
// Small text operations shared by the whole suite. Texts are Windows-1252
// bytes; positions are 1-based with 0 for "not found". A blank is the space
// character only: trimming never touches tabs or other white space.
// Case-insensitive comparisons fold ASCII and the code page's accented letters.
#include <string>

class cSharedText {
public:
    // The program-wide instance; any instance serves any caller.
    static cSharedText& Instance();

    // ---- joining and copying (each input counts only up to its first NUL) ----
    std::string JoinStrings(const std::string& str1, const std::string& str2) const;
    // Upper-/lower-cases strSrc in place and returns it. NChar 0: up to the
    // first NUL; otherwise the first NChar characters (capped at the length).
    std::string ToUpper(std::string& strSrc, long NChar = 0) const;
    std::string ToLower(std::string& strSrc, long NChar = 0) const;
    // NChar 0: strDest becomes strSrc up to its first NUL. Otherwise strDest is
    // NChar NULs with at most NChar - 1 characters of strSrc copied to its start.
    void CopyString(const std::string& strSrc, std::string& strDest, long NChar = 0) const;

    // ---- quoting ----
    std::string AddQuotes(const std::string& BareString) const;
    std::string AddDblQuotes(const std::string& BareString) const;
    std::string AddDoubleQuotes(const std::string& BareString) const;
    std::string AddSingleQuotes(const std::string& BareString) const;
    std::string RemoveQuotes(const std::string& StringWithQuotes) const;
    // One leading and then one trailing double quote removed.
    std::string StripDblQuotes(std::string StringToStrip) const;

    // ---- comparing and searching ----
    // Equal after cutting at NUL and trimming, without regard to case.
    bool StringsEqual(std::string First, std::string Second) const;
    // Order of the lower-cased, trimmed texts by character code.
    bool StringLower(const std::string& First, const std::string& Second) const;
    bool StringHigher(const std::string& First, const std::string& Second) const;
    bool StringContains(const std::string& Parent, const std::string& Child) const;
    bool Contains(std::string StringToSearch, std::string StringToLookFor) const;
    long MyInstr(const std::string& Parent, const std::string& Child) const;
    long TextInstr(const std::string& MainString, const std::string& LookFor) const;
    // Search from StartPos (0 = from 1); a negative StartPos fails with error 5.
    long SubstringLocation(const std::string& Parent, const std::string& Child, long StartPos) const;
    // Last occurrence lying wholly within the first StartPos characters
    // (StartPos <= 0, or beyond the end: the whole text).
    long SubstringLocationRev(const std::string& Parent, const std::string& Child, long StartPos) const;
    // Occurrences, overlapping ones included; 0 for an empty ToFind.
    long CountStringInString(const std::string& BigString, const std::string& ToFind) const;

    // ---- case conversion ----
    std::string FirstLetterUpperCase(std::string TextString) const;
    // First letter and every letter after a blank or a hyphen upper-cased, the rest lower.
    std::string SentenceCase(std::string TextString) const;

    // ---- trimming and cleaning ----
    // The text before its first NUL, trailing blanks removed (leading ones kept).
    std::string TrimNull(const std::string& sStringToTrim) const;
    std::string cTrim(std::string StringToTrim) const;
    std::string TrimcTrim(std::string StringToTrim) const;
    // Strip every run of "-", blanks, CR and LF from the end / the start.
    void EatCrapFromEnd(std::string& Content) const;
    void EatCrapFromStart(std::string& Content) const;
    void RemoveCRLFFromEnd(std::string& BodyText) const;
    // Keeps only A-Z, a-z, 0-9 and blanks, then trims.
    void RemoveNonAlphaNumeric(std::string& StringToClean) const;
    void RemoveDoubleSpaces(std::string& StringToAlter) const;
    void CRLFToSpaces(std::string& StringToAlter) const;
    void CleanCRLF(std::string& StringToClean) const;
    void RemovePunctuation(std::string& StringToClean) const;

private:
    bool CompareStrings(const std::string& text1, const std::string& text2, bool caseSensitive) const;
};
