/*
 * Produces the scrambled password that cSharedDecrypt reads back: the entity form first, then
 * kAddend added to every character.
 */
#include "online/cSharedEncrypt.h"

#include "formats/cSharedHTML.h"
#include "platform/Guard.h"

cSharedEncrypt& cSharedEncrypt::Instance()
{
    static cSharedEncrypt instance;
    return instance;
}

std::string cSharedEncrypt::Encrypt(const std::string& StringToEnCrypt)
{
    try {
        std::string encoded = StringToEnCrypt;
        cSharedHTML::Instance().CharToHtml(encoded);
        std::string result;
        result.reserve(encoded.size());
        for (char c : encoded) {
            // With kAddend at 128, code 65 becomes 193; any entity-form byte of 128 or more passes
            // 255 and raises.
            const int code = static_cast<unsigned char>(c) + scramble::kAddend;
            if (code > 255)
                rt::Raise(rt::errInvalidCall);
            result += static_cast<char>(code);
        }
        return result;
    } catch (...) {
        // The record names the failure only, never the password.
        const rt::RtError e = rt::ToRtError(std::current_exception());
        rt::RecordFailure(e, "Encrypt", "modEncrypt");
        // Rethrown as the converted RtError after it is recorded, so callers see the same error
        // number.
        throw e;
    }
}

rt::Variant cSharedEncrypt::Obfusicate(const std::string&) { return {}; }
