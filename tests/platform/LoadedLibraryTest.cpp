// The tables of libcurl and libarchive, loaded on first use: on this machine
// both libraries are there and every slot is filled; a library that is not
// there, or one without the functions, leaves every slot empty and says which
// library failed.
#include "platform/ArchiveLibrary.h"
#include "platform/CurlLibrary.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

// Each slot's symbol and whether the slot is filled.
using Slots = std::vector<std::pair<std::string, bool>>;

#define QUIRELLE_TEST_SLOT(slot, symbol) slots.emplace_back(#symbol, table.slot != nullptr);

Slots SlotsOf(const rt::CurlLibrary& table)
{
    Slots slots;
    QUIRELLE_CURL_FUNCTIONS(QUIRELLE_TEST_SLOT)
    return slots;
}

Slots SlotsOf(const rt::ArchiveLibrary& table)
{
    Slots slots;
    QUIRELLE_ARCHIVE_FUNCTIONS(QUIRELLE_TEST_SLOT)
    return slots;
}

#undef QUIRELLE_TEST_SLOT

std::vector<std::string> Filled(const Slots& slots, bool filled)
{
    std::vector<std::string> names;
    for (const auto& [name, set] : slots)
        if (set == filled)
            names.push_back(name);
    return names;
}

template <class Table>
class LoadedLibraryTest : public ::testing::Test {};

using Tables = ::testing::Types<rt::CurlLibrary, rt::ArchiveLibrary>;
TYPED_TEST_SUITE(LoadedLibraryTest, Tables);

TYPED_TEST(LoadedLibraryTest, TheProcessTableHasEverySlotFilled)
{
    const TypeParam& table = TypeParam::Get();
    EXPECT_TRUE(table.loaded) << table.failure;
    EXPECT_EQ(table.failure, "");
    EXPECT_EQ(Filled(SlotsOf(table), false), std::vector<std::string>{});
    EXPECT_EQ(&TypeParam::Get(), &table) << "loaded once, the same table after";
}

TYPED_TEST(LoadedLibraryTest, AFailedLoadLeavesEverySlotEmptyAndNamesTheLibrary)
{
    struct Case {
        const char* library;
        std::string mentions; // beside the library's name
    };
    // A library that is not there; one that is there but lacks the functions
    // (the C library), where the message names the first one missing.
    const Case cases[] = {
        {"libquirelle-absent.so.1", ""},
        {"libc.so.6", SlotsOf(TypeParam{}).front().first},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.library);
        const TypeParam table = TypeParam::Load(c.library);
        EXPECT_FALSE(table.loaded);
        EXPECT_EQ(Filled(SlotsOf(table), true), std::vector<std::string>{});
        EXPECT_NE(table.failure.find(c.library), std::string::npos) << table.failure;
        EXPECT_NE(table.failure.find(c.mentions), std::string::npos) << table.failure;
    }
}

} // namespace
