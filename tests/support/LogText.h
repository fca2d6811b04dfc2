#pragma once
// The log file as it stands on disk ("" when there is none yet).
#include <string>

std::string LogText();
