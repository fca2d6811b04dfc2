#pragma once
// Lists of texts as the tests compare them: a collection's items, the lines
// of a file written with CR LF.
#include <string>
#include <vector>

#include "platform/Collection.h"

// The items of a collection, in order.
std::vector<std::string> Items(const rt::Collection<std::string>& collection);

// The lines of bytes, each ended by CR LF; a last line without its end counts too.
std::vector<std::string> CrLfLines(const std::string& bytes);
