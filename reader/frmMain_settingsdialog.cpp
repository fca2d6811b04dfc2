// The settings dialog's road from the window.
#include "reader/frmMain.h"

void frmMain::ShowSettings() {}
