#pragma once
// Reads the proxy password back from its stored form, scrambled or written
// into the settings file by hand in plain text.
#include <string>

class cSharedDecrypt {
public:
    static cSharedDecrypt& Instance();

    // The password; never raises.
    std::string Decrypt(const std::string& StringToDecrypt);
    // Every n-th character, n being the first character's code less the
    // unobfuscation offset; a stride of 0 (or an empty text) raises error 5.
    std::string Unobfusicate(const std::string& MangledString);

private:
    cSharedDecrypt() = default;
};
