// The book commands of the right-click menu: export, open folder, delete and
// copy page.
#include "reader/frmMain.h"

void frmMain::mnuSave_Click() {}
void frmMain::mnuOpenFolder_Click() {}
void frmMain::mnuErasefile_Click() {}
void frmMain::mnuCopyPage_Click() {}
