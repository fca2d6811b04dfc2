// Palm database books (PalmDOC): the record table, the decompressor and the
// loader's text steps, from the file's bytes.
#include <string_view>
#include <vector>

#include "FuzzCommon.h"
#include "formats/BookLoaders.h"
#include "formats/PalmDocDecompressor.h"
#include "formats/clsNewImages.h"

namespace {

// The bytes cut into records (of a length the first byte gives) unpacked
// in parallel, against the records one by one.
void RecordsInParallel(std::string_view bytes)
{
    if (bytes.empty())
        return;
    const size_t length = 1 + static_cast<unsigned char>(bytes[0]) % 64;
    std::vector<std::string_view> records;
    for (size_t at = 1; at < bytes.size(); at += length)
        records.push_back(bytes.substr(at, length));
    if (records.empty())
        return;
    palmdoc::OutputBuffer oneByOne;
    std::vector<palmdoc::RecordEnd> endsOneByOne;
    for (const std::string_view record : records)
        endsOneByOne.push_back(palmdoc::DecompressRecord(record, oneByOne));
    palmdoc::OutputBuffer inParallel;
    std::vector<palmdoc::RecordEnd> ends;
    if (palmdoc::DecompressRecordsInParallel(records, inParallel, ends, 2))
        fuzz::Check(inParallel.bytes == oneByOne.bytes && ends == endsOneByOne,
                    "the records unpacked in parallel are not the records one by one");
    else
        fuzz::Check(inParallel.bytes.empty(), "records not unpacked in parallel left text behind");
}

} // namespace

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
    RecordsInParallel(fuzz::AsString(data, size));
    return 0;
}
