// The text library lies in the program folder of the build; the test programs
// run from another folder, so every formats test looks for it there.
#include <gtest/gtest.h>

#include "formats/MarkstripLibrary.h"
#include "platform/AppPaths.h"

namespace {

class MarkstripEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        rt::SetProgramFolder(QUIRELLE_BIN_DIR);
        markstrip::UnloadForTests();
    }
};

[[maybe_unused]] ::testing::Environment* const g_environment =
    ::testing::AddGlobalTestEnvironment(new MarkstripEnvironment);

} // namespace
