#include "Fixtures.h"

#include "support/TempDir.h"

std::string FixturePath(const std::string& name) { return std::string(QUIRELLE_FIXTURES) + "/" + name; }

std::string FixtureBytes(const std::string& name) { return ReadBytes(FixturePath(name)); }
