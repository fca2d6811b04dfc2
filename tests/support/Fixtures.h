#pragma once
// The files kept in tests/fixtures.
#include <string>

// Path of a fixture, e.g. "archives/test_read_format_zip.zip".
std::string FixturePath(const std::string& name);
// Its bytes ("" when it is missing).
std::string FixtureBytes(const std::string& name);
// Where a test's pictures go: the folder named by QUIRELLE_ARTEFACTS when it
// is set, else fallback; made when missing.
std::string ArtefactsFolder(const std::string& fallback);
