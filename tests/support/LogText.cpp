/*
 * Reads the shared logger's current log file whole, or nothing without a name.
 */
#include "LogText.h"

#include "core/cSharedLogging.h"
#include "support/TempDir.h"

std::string LogText()
{
    const std::string name = cSharedLogging::Instance().CurrentLogFilename();
    return name.empty() ? std::string() : ReadBytes(name);
}
