#pragma once
// The action trail as the layers below the core services see it: a failure or
// a refusal is handed to whatever trail the program installed (the log
// service installs itself when it is first used). Before that, or when the
// trail itself fails, the entry is dropped: recording never throws.
#include <string_view>

namespace rt {

// Receives one trail entry: the text, the procedure and the module names.
using TrailSink = void (*)(std::string_view text, std::string_view procedure, std::string_view module);

void SetTrailSink(TrailSink sink);
void RecordInTrail(std::string_view text, std::string_view procedure, std::string_view module);

} // namespace rt
