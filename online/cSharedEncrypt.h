#pragma once
// Scrambles the proxy password for the settings file: the password's HTML
// entity form with every character code raised by a fixed addend. It keeps
// the password from a casual look into the file, nothing more.
#include <string>

#include "platform/Variant.h"

namespace scramble {
// Added to every character code of the entity form.
constexpr int kAddend = 128;
// A stored value whose first character lies above this counts as scrambled.
constexpr int kRecognitionThreshold = 127;
// While unscrambling, characters above this lose the addend.
constexpr int kCharacterThreshold = 127;
// Taken off the first character's code to give Unobfusicate's stride.
constexpr int kUnobfuscationOffset = 48;
} // namespace scramble

class cSharedEncrypt {
public:
    static cSharedEncrypt& Instance();

    // The scrambled form of the password. A character the entity step keeps
    // and the addend would push past 255 raises error 5 (recorded first).
    std::string Encrypt(const std::string& StringToEnCrypt);
    // Does nothing; an empty value.
    rt::Variant Obfusicate(const std::string& StringtoMangle);

private:
    cSharedEncrypt() = default;
};
