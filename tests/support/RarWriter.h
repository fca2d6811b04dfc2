#pragma once
// Small rar archives (the format of RAR 2.9 to 4, members stored as they
// are) written at test time, for names that the kept fixtures do not hold.
#include <string>
#include <utility>
#include <vector>

// How a member's name is stored.
enum class RarNames {
    Unicode,  // the name flagged as Unicode and stored as UTF-8
    Encoded,  // flagged as Unicode: a plain name, a zero byte and the name
              // in RAR's own compact Unicode form, as WinRAR writes it
    Bytes,    // no flag: the name's bytes as given (code-page text)
};

struct RarItem {
    std::string name; // UTF-8 (RarNames::Bytes: the bytes to store)
    std::string data;
};

void MakeRar(const std::string& path, const std::vector<RarItem>& items, RarNames names = RarNames::Unicode);

// A zip (path ending in ".zip") or rar archive of the members given as
// (UTF-8 name, contents), as MakeZip and MakeRar write them by default.
void MakeArchive(const std::string& path, const std::vector<std::pair<std::string, std::string>>& members);
