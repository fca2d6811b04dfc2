// The update check, the About box and the book search.
#include "reader/frmMain.h"

void frmMain::mnuCheckUpdate_Click() {}
void frmMain::ShowAbout() {}
void frmMain::cmdAmazon_Click() {}
