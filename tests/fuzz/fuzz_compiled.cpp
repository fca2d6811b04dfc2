// The compiled-book reader (.brn and .bfl), from the file's bytes, and the
// same bytes as the embedded book of an e-book program.
#include "FuzzCommon.h"
#include "formats/clsBIN.h"
#include "formats/clsNewImages.h"
#include "support/LoadBook.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string bytes = fuzz::AsString(data, size);
    for (const char* name : {"/book.brn", "/book.bfl"}) {
        const std::string path = fuzz::WorkFolder() + name;
        fuzz::WriteFile(path, bytes);
        try {
            LoadBook(path);
        } catch (...) {
        }
    }
    clsBIN embedded;
    embedded.BinString = bytes;
    embedded.ConvertLoadedBRN();
    clsNewImages::Instance().ClearAll();
    return 0;
}
