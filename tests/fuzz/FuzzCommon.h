#pragma once
// What every fuzz target shares: one work folder per process that stands in
// for the data folder, the build's program folder (the text library lies
// there), an offscreen application object, a clock whose waits return at
// once, and a check that stops the run with a message the fuzzer keeps
// beside the input that broke it.
#include <cstddef>
#include <cstdint>
#include <string>

namespace fuzz {

// Called once before the first input (from LLVMFuzzerInitialize).
void Setup();
// The process's own folder; QUIRELLE_HOME points here.
const std::string& WorkFolder();
// A fresh, empty folder below the work folder, made anew for each call with the same name.
std::string FreshFolder(const std::string& name);
std::string AsString(const uint8_t* data, size_t size);
void WriteFile(const std::string& path, const std::string& bytes);
std::string ReadFile(const std::string& path);
// Whether path, its links resolved, lies below folder.
bool Inside(const std::string& path, const std::string& folder);
// Aborts with what when ok is false.
void Check(bool ok, const char* what);

} // namespace fuzz
