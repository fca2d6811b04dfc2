#pragma once
// The suite's HTML and text service: HTML to book text or plain text, the text
// library's routines as operations on the program's strings, replace-all, the
// entity conversions, tagged values and a few text utilities. One process-wide
// instance; text parameters taken by reference are changed in place.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "formats/Markstrip/CodePoints.h"

class cSharedHTML {
public:
    // The reader's book text, or a text file's text (which holds the
    // characters on book text's style-code bytes as those bytes).
    using TextTarget = codepoints::TextTarget;

    static cSharedHTML& Instance();

    // Pipelines and library wrappers. A NUL byte is no character of an HTML
    // text and does not end it: the wrappers leave it out, and StripHtml's
    // result holds none.
    void StripHtml(std::string& StringToAlter);
    void HtmlToChar(std::string& StringToStrip);
    void ConvertToQUIRELLEFormatting(std::string& LoadedString);
    void RemoveExtraSpaces(std::string& StringToClean);
    void RemoveChar(std::string& Sentence, const std::string& CharToRemove);
    void TrimHeadTags(std::string& LoadedString);
    // Where the text after the head begins: behind the first "</head>" (any
    // case), or 0 without one. TrimHeadTags cuts everything before it.
    static size_t HeadEnd(std::string_view text);
    // HTML's whitespace in the source: outside a <pre> block a line end or tab
    // is a blank and a run of blanks one blank (only tags end lines); inside
    // one every line keeps its end, written as an empty line. A text without a
    // tag that ends a line keeps its own line ends. Every HTML code path runs
    // it right after TrimHeadTags (TrimHeadAndCollapseSourceLines).
    void CollapseSourceLines(std::string& LoadedString);
    // TrimHeadTags, then CollapseSourceLines, without moving the text for
    // the head's removal alone.
    void TrimHeadAndCollapseSourceLines(std::string& LoadedString);
    // Whether the text holds a tag that ends a line (CollapseSourceLines
    // leaves a text without one as it is).
    static bool EndsLinesWithTags(std::string_view text);
    void ConvertBR(std::string& LoadedString);
    void HtmlToQUIRELLEText(std::string& StringToConvert);
    void HtmlToPlainText(std::string& StringToConvert);
    // HtmlToPlainText for the target. For a text file's text, the bytes 128
    // to 136 are characters (a line holding one alone is a line), and the
    // entities and references of the characters the code page puts there
    // become those bytes ("&euro;" and "&#8364;" 128), not book text's
    // look-alikes ("EUR").
    void HtmlToPlainTextFor(std::string& StringToConvert, TextTarget target);
    int32_t CalcWordCount(const std::string& TextString);
    std::string ReplaceUsingC(std::string MainString, const std::string& LookFor, const std::string& ReplaceWith);
    std::string EndParaCRLF() const { return "\r\n\r\n"; }
    std::string EndParaCR() const { return "\r\r"; }

    // Replace-all: each scans once from the left and never re-examines what it put in.
    void ReplaceWith(std::string& WorkingString, const std::string& LookFor, const std::string& Replacement);
    void ReplaceWith_NC(std::string& WorkingString, const std::string& LookFor, const std::string& Replacement);
    void MyReplace(std::string& StringToAlter, const std::string& LookFor, const std::string& ReplaceWith,
                   bool MatchCase);
    void MyReplaceNoCaps(std::string& StringToAlter, const std::string& LookFor, const std::string& ReplaceWith);
    void CutOffNull(std::string& StringToCut);

    // Entities and percent-encoding.
    void CharToHtml(std::string& StringToStrip);
    void HTMLConstToChar(std::string& StringToStrip);
    std::string HtmlEncode(const std::string& StringToEncode);
    std::string HtmlDecode(const std::string& StringToDecode);

    // Tagged values.
    std::string ExtractBetweenTags(const std::string& strData, const std::string& StartTag, const std::string& EndTag);
    std::string ExtractWithTags(const std::string& strData, const std::string& StartTag, const std::string& EndTag);
    int32_t ExtractInt(const std::string& strData, const std::string& StartTag, const std::string& EndTag);
    double ExtractFloat(const std::string& strData, const std::string& StartTag, const std::string& EndTag);
    bool ExtractBool(const std::string& strData, const std::string& StartTag, const std::string& EndTag);
    // A date value (days since 30 December 1899), without its time of day.
    double ExtractDate(const std::string& strData, const std::string& StartTag, const std::string& EndTag);
    std::string ExtractString(const std::string& strData, const std::string& StartTag, const std::string& EndTag);
    void ExtractXMLArray(const std::string& XMLData, const std::string& XMLOpenTag, const std::string& XMLCloseTag,
                         const std::string& ElementCloseTag, std::vector<std::string>& DataArray);
    std::string EncloseInt(int32_t nNumber, const std::string& StartTag, const std::string& EndTag);
    std::string EncloseFloat(double nNumber, const std::string& StartTag, const std::string& EndTag);
    std::string EncloseString(const std::string& sText, const std::string& StartTag, const std::string& EndTag);
    std::string EncloseDate(double dDate, const std::string& StartTag, const std::string& EndTag);
    std::string EncloseBool(bool bBool, const std::string& StartTag, const std::string& EndTag);
    std::string ReplaceBetweenTags(std::string TextString, const std::string& OpenTag, const std::string& CloseTag,
                                   const std::string& ReplaceBetweenWith);

    // Text utilities.
    std::string CleanWord(std::string Word);
    std::string ByteArrayToString(const std::vector<unsigned char>& ByteArray);
    // 1-based position of LookFor in SearchIn ignoring case; 0 when absent.
    int32_t cInstr(const std::string& SearchIn, const std::string& LookFor);

    // Test seam: forget that Initialise ran, so the next Instance() runs it again.
    static void ResetForTests();

private:
    cSharedHTML();
    void Initialise();
    // The pipeline of HtmlToQUIRELLEText (keepFormatting) and HtmlToPlainText,
    // and its steps, for the target.
    void HtmlToText(std::string& text, bool keepFormatting, TextTarget target);
    void StripHtmlFor(std::string& StringToAlter, TextTarget target);
    void HtmlToCharFor(std::string& StringToStrip, TextTarget target);
    void HTMLConstToCharFor(std::string& StringToStrip, TextTarget target);
    std::string ExtractData(const std::string& strData, const std::string& StartTag, const std::string& EndTag,
                            bool WithTags);

    bool initialised_ = false;
};

// The maker's web address named in the reinstall messages.
inline constexpr const char* kMakerWebAddress = "https://quirelle.example.org";
