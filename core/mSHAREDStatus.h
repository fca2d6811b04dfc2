#pragma once
// The status window of a book load: DisplayStatus opens it (one at most),
// ShowOnStatus adds a line, UnloadStatus closes it. Each lets pending window
// messages through so the window paints while the load goes on; a load's
// lines come far faster than frames, so ShowOnStatus lets them through at
// most about once a frame (LetStatusPaint).
#include <string>

class fSHAREDStatus;

void DisplayStatus(const std::string& text);
void ShowOnStatus(const std::string& text);
void UnloadStatus();
// Lets pending window messages through, unless that was done less than a
// frame ago: what a load calls between its steps.
void LetStatusPaint();

// The open status window, or nullptr.
fSHAREDStatus* StatusWindow();
