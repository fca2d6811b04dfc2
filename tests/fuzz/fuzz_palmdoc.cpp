// Palm database books (PalmDOC): the record table, the decompressor and the
// loader's text steps, from the file's bytes.
#include "FuzzCommon.h"
#include "formats/BookLoaders.h"
#include "formats/clsNewImages.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = fuzz::WorkFolder() + "/book.pdb";
    fuzz::WriteFile(path, fuzz::AsString(data, size));
    try {
        bookloaders::LoadPalmDOC(path);
    } catch (...) {
        // A load may end with the runtime's failure; the caller reports it.
    }
    clsNewImages::Instance().ClearAll();
    return 0;
}
