// The RTF reader, from the document's bytes, in both of its outputs, and
// read in segments.
#include "FuzzCommon.h"
#include "platform/RtfReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string bytes = fuzz::AsString(data, size);
    const rtf::Result result = rtf::Read(bytes);
    const std::string plain = rtf::ToPlainText(bytes);
    fuzz::Check(result.ok || plain.empty(), "a refused document gave a plain text");

    const rtf::Segments segments = rtf::Segments::Find(bytes, 5);
    fuzz::Check((segments.Count() > 0) == result.ok, "the segments and the whole disagree on refusing");
    QString text;
    QString notes;
    for (size_t k = 0; k < segments.Count(); ++k) {
        const rtf::Segments::SegmentText segment =
            segments.ReadSegment(k, [&](const QString& piece, size_t) { text += piece; });
        fuzz::Check(segment.ok, "a segment went astray");
        notes += segment.notes;
    }
    if (result.ok) {
        text += rtf::AfterBody(text.right(2), text.isEmpty(), notes);
        fuzz::Check(text == result.text, "the segments' text is not the whole text");
    }
    return 0;
}
