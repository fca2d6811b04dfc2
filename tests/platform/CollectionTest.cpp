/*
 * Checks the keyed collection: items count from 1 and go before or after a position or a key, keys
 * match regardless of case, accented code-page letters included, and misuse raises runtime error
 * numbers.
 */
#include "platform/Collection.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/ErrorOf.h"

using rt::Collection;

namespace {

// Concatenates the items in iteration order, so one string shows the whole ordering.
std::string Joined(const Collection<std::string>& c)
{
    std::string out;
    for (const std::string& s : c) out += s;
    return out;
}

} // namespace

TEST(Collection, AddsInOrderBeforeAndAfter)
{
    Collection<std::string> c;
    c.Add("b");
    c.Add("d", "KeyD");
    c.AddBefore("a", std::nullopt, 1);
    c.AddAfter("c", "KeyC", 2);
    c.AddAfter("e", std::nullopt, "keyd");
    c.AddBefore("x", std::nullopt, "KEYC");
    // Trace: b, d; a before 1 gives abd; c after 2 gives abcd; e after keyd gives abcde; x before
    // KEYC gives abxcde.
    EXPECT_EQ(Joined(c), "abxcde");
    EXPECT_EQ(c.Count(), 6);
    EXPECT_EQ(c.Item(1), "a");
    EXPECT_EQ(c.Item("kEyC"), "c");

    c.Remove(3); // x: the later items move down
    EXPECT_EQ(Joined(c), "abcde");
    EXPECT_EQ(c.Item(3), "c");
    // Removing x moved d from 5 down to 4.
    EXPECT_EQ(c.IndexOfKey("keyd"), 4);
    c.Remove("KEYC");
    EXPECT_EQ(Joined(c), "abde");
    EXPECT_FALSE(c.HasKey("keyc"));
    c.Add("again", "keyc"); // a removed key is free again
    EXPECT_EQ(c.Item("KeyC"), "again");
}

TEST(Collection, RuntimeErrors)
{
    Collection<int> c;
    c.Add(1, "One");
    // The key is code-page bytes; the later duplicate differs from it only in letter case.
    c.Add(2, "\xC9t\xE9"); // été
    struct Case {
        const char* what;
        std::function<void()> op;
        int error;
    };
    const std::vector<Case> cases = {
        {"absent key", [&] { c.Item("two"); }, 5},
        {"absent key on remove", [&] { c.Remove("two"); }, 5},
        {"absent key to add after", [&] { c.AddAfter(3, std::nullopt, "two"); }, 5},
        {"index 0", [&] { c.Item(0); }, 9},
        {"index past the end", [&] { c.Item(3); }, 9},
        {"remove past the end", [&] { c.Remove(3); }, 9},
        {"add before past the end", [&] { c.AddBefore(3, std::nullopt, 3); }, 9},
        {"duplicate key, other case", [&] { c.Add(3, "ONE"); }, 457},
        {"duplicate accented key", [&] { c.Add(3, "\xE9T\xC9"); }, 457},
    };
    for (const Case& k : cases) EXPECT_EQ(ErrorOf(k.op), k.error) << k.what;
    // Failed adds leave the collection as it was.
    EXPECT_EQ(c.Count(), 2);
    EXPECT_EQ(c.Item("\xE9T\xC9"), 2);
    // An empty collection treats index 1 as past its end.
    EXPECT_EQ(ErrorOf([] { Collection<int>().Item(1); }), 9);
}
