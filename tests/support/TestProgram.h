#pragma once
// Every test program runs as if it were one of the suite's programs living in
// the build's program folder (where the text library and the pictures are).
// Tests that move the program folder put it back with this.
void RestoreTestProgramFolder();
