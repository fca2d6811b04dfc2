// The RTF reader, from the document's bytes, in both of its outputs.
#include "FuzzCommon.h"
#include "platform/RtfReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string bytes = fuzz::AsString(data, size);
    const rtf::Result result = rtf::Read(bytes);
    const std::string plain = rtf::ToPlainText(bytes);
    fuzz::Check(result.ok || plain.empty(), "a refused document gave a plain text");
    return 0;
}
