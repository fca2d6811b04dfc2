#pragma once
// A fresh folder that is the programs' data folder (QUIRELLE_HOME) while it
// lives: for tests of the files the programs keep there, which are theirs to
// replace or remove only in that folder.
#include "support/EnvSetting.h"
#include "support/TempDir.h"

class DataDir : public TempDir {
private:
    EnvSetting home_{"QUIRELLE_HOME", path()};
};
