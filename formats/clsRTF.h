#pragma once
// RTF books: the document's plain text (our RTF reader in place of the rich
// text box), its paragraphs then reformatted. A failure is passed on to the
// caller, which ends the load.
#include <string>

// The converter that stands where the hidden rich-text window stood: it turns
// an RTF file into its plain text, paragraphs ended by CR LF. A file it cannot
// read gives an empty text and is logged.
class frmRTF {
public:
    std::string LoadRTF(const std::string& Filename);
};

class clsRTF {
public:
    std::string ConvertedString;

    // Sets ConvertedString; raises the failure's number again to the caller.
    void ConvertAndLoad(const std::string& Filename);
};
