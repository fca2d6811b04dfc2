#pragma once
// A book file's text as the loader its extension chooses makes it, and
// nothing more: no check of the file's bytes against its format, no chapter
// breaks, nothing reported (the program's load is bookloaders::LoadBookFile).
// Header only: the support library itself links no book formats.
#include <string>

#include "formats/BookLoaders.h"

inline bookloaders::LoadedBook LoadBook(const std::string& path)
{
    return bookloaders::LoaderForExtension(path).Load(path, {}, {}, {});
}
