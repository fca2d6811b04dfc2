/*
 * Reads back what cSharedEncrypt wrote. Decrypt takes kAddend off the high characters of a
 * scrambled value, passes plain text through, and then turns HTML entities back into characters.
 * Unobfusicate picks characters at a fixed stride.
 */
#include "online/cSharedDecrypt.h"

#include "online/cSharedEncrypt.h"
#include "formats/cSharedHTML.h"
#include "platform/Guard.h"

cSharedDecrypt& cSharedDecrypt::Instance()
{
    static cSharedDecrypt instance;
    return instance;
}

std::string cSharedDecrypt::Decrypt(const std::string& StringToDecrypt)
{
    std::string working;
    rt::Guard("Decrypt", "modDecrypt", [&] {
        if (StringToDecrypt.empty())
            return;
        // A first character above kRecognitionThreshold marks the value as scrambled; otherwise it
        // is plain text and is kept as it is.
        if (static_cast<unsigned char>(StringToDecrypt[0]) > scramble::kRecognitionThreshold) {
            for (char c : StringToDecrypt) {
                const int code = static_cast<unsigned char>(c);
                working += code > scramble::kCharacterThreshold ? static_cast<char>(code - scramble::kAddend) : c;
            }
        } else {
            working = StringToDecrypt;
        }
    });
    std::string decoded = working;
    rt::Guard("Decrypt", "modDecrypt", [&] { cSharedHTML::Instance().HtmlToChar(decoded); });
    // When entity decoding leaves only blanks, the text before decoding is returned; an empty
    // input returns empty.
    if (decoded.find_first_not_of(' ') == std::string::npos)
        return working;
    return decoded;
}

std::string cSharedDecrypt::Unobfusicate(const std::string& MangledString)
{
    if (MangledString.empty())
        rt::Raise(rt::errInvalidCall);
    const long stride = static_cast<unsigned char>(MangledString[0]) - scramble::kUnobfuscationOffset;
    if (stride == 0)
        rt::Raise(rt::errInvalidCall);
    std::string result;
    if (stride < 0 || static_cast<size_t>(stride) > MangledString.size())
        return result;
    for (size_t pos = static_cast<size_t>(stride); pos <= MangledString.size(); pos += static_cast<size_t>(stride))
        result += MangledString[pos - 1];
    return result;
}
