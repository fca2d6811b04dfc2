/*
 * Points the program folder back at QUIRELLE_BIN_DIR, fixed at build time.
 */
#include "support/TestProgram.h"

#include "platform/AppPaths.h"

void RestoreTestProgramFolder() { rt::SetProgramFolder(QUIRELLE_BIN_DIR); }
