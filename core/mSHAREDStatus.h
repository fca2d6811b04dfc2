#pragma once
// The status window of a book load: DisplayStatus opens it (one at most),
// ShowOnStatus adds a line, UnloadStatus closes it. Each lets pending window
// messages through once so the window paints while the load goes on.
#include <string>

class fSHAREDStatus;

void DisplayStatus(const std::string& text);
void ShowOnStatus(const std::string& text);
void UnloadStatus();

// The open status window, or nullptr.
fSHAREDStatus* StatusWindow();
