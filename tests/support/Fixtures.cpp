/*
 * Finds fixture files under the build's fixture folder and picks the folder for a test's pictures.
 */
#include "Fixtures.h"

#include <cstdlib>
#include <filesystem>

#include "support/TempDir.h"

std::string FixturePath(const std::string& name) { return std::string(QUIRELLE_FIXTURES) + "/" + name; }

std::string FixtureBytes(const std::string& name) { return ReadBytes(FixturePath(name)); }

std::string ArtefactsFolder(const std::string& fallback)
{
    const char* chosen = std::getenv("QUIRELLE_ARTEFACTS");
    // An unset or empty variable both fall back; create_directories makes any missing parents.
    const std::string folder = chosen && *chosen ? chosen : fallback;
    std::filesystem::create_directories(folder);
    return folder;
}
