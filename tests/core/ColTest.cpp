/*
 * Exercises the shared collection helpers reached through the cSharedCol singleton: sorting,
 * seeking, emptying, erasing, key lookup, and copying between 1-based string arrays and
 * collections. Every check goes through one shared instance, so calls that log leave their text as
 * the logger's current action, and the tests read it straight after the call. Collections are
 * built either as ColRef handles, which may be null, or as plain Collection values. Keys are given
 * per item, and an empty key means the item is added without one.
 */
#include "core/cSharedCol.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/cSharedLogging.h"
#include "support/Lists.h"

using rt::ColRef;
using rt::Collection;

namespace {

// Each test reaches the same singleton, so anything it keeps, such as what it last logged, is
// still there for the next call.
cSharedCol& C()
{
    return cSharedCol::Instance();
}

// An empty key string selects the keyless Add, so a test can never give an item the empty string
// as its key.
ColRef<std::string> Texts(const std::vector<std::pair<std::string, std::string>>& itemsAndKeys)
{
    auto col = rt::NewCollection<std::string>();
    for (const auto& [item, key] : itemsAndKeys) {
        if (key.empty()) col->Add(item);
        else col->Add(item, key);
    }
    return col;
}

} // namespace

TEST(Col, SortPutsCapitalsFirstAndDropsOnlyMovedKeys)
{
    // Only pear has to move, from first to last. It is the one item expected to lose its key,
    // while Apple, apple and banana, which only shift up one place, keep theirs. Capitals sort
    // before lower case, so Apple comes ahead of apple.
    auto col = Texts({{"pear", "kPear"}, {"Apple", "kApple1"}, {"apple", "kApple2"}, {"banana", "kBanana"}});
    C().SortSimpleCollection_DeletesKeys(col);
    EXPECT_EQ(Items(*col), (std::vector<std::string>{"Apple", "apple", "banana", "pear"}));
    EXPECT_FALSE(col->HasKey("kPear"));
    EXPECT_EQ(col->Item("kApple1"), "Apple");
    EXPECT_EQ(col->Item("kApple2"), "apple");
    EXPECT_EQ(col->Item("kBanana"), "banana");

    // A collection that is already in order has nothing to move, so all three keys survive.
    auto ordered = Texts({{"a", "1"}, {"b", "2"}, {"c", "3"}});
    C().SortSimpleCollection_DeletesKeys(ordered);
    EXPECT_EQ(Items(*ordered), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_TRUE(ordered->HasKey("1") && ordered->HasKey("2") && ordered->HasKey("3"));

    // Numbers sort by value rather than as text, with -1.5 first, 10.0 last and the duplicate 3.0
    // kept twice.
    Collection<double> numbers;
    for (double d : {10.0, -1.5, 3.0, 3.0, 2.0}) numbers.Add(d);
    C().SortSimpleCollection_DeletesKeys(numbers);
    EXPECT_EQ(std::vector<double>(numbers.begin(), numbers.end()),
              (std::vector<double>{-1.5, 2.0, 3.0, 3.0, 10.0}));
}

TEST(Col, SortOfItemsThatCannotBeComparedEndsAndLogs)
{
    // Shared pointers offer nothing to compare. The sort has to return with all four items kept
    // and log type mismatch 13.
    Collection<std::shared_ptr<int>> objects;
    for (int i = 0; i < 4; ++i) objects.Add(std::make_shared<int>(i));
    C().SortSimpleCollection_DeletesKeys(objects); // must end
    EXPECT_EQ(objects.Count(), 4);
    EXPECT_EQ(cSharedLogging::Instance().CurrentAction(),
              "Type mismatch (13) in SortSimpleCollection of module cSHAREDCol");
}

// The expected positions are 1-based, with -1 for no match. The first and last items match
// regardless of case and a trailing space ("APPLE " gives 1, "PEAR" gives 3), while the middle
// item matches only its exact text ("BANANA" gives -1, "banana" gives 2).
TEST(Col, SeekMatchesEndsLenientlyAndTheMiddleExactly)
{
    auto col = Texts({{"Apple", ""}, {"banana", ""}, {"pear", ""}});
    struct Case {
        const char* find;
        long position;
    };
    for (const Case c : {Case{"APPLE ", 1}, Case{"PEAR", 3}, Case{"BANANA", -1}, Case{"banana", 2},
                         Case{"cherry", -1}})
        EXPECT_EQ(C().SeekItemInCol(col, c.find, false), c.position) << c.find;

    // With the last argument true, the collection is sorted in place before the seek, so kiwi is
    // found at sorted position 3.
    auto unsorted = Texts({{"pear", ""}, {"fig", ""}, {"kiwi", ""}, {"apple", ""}, {"lime", ""}});
    EXPECT_EQ(C().SeekItemInCol(unsorted, "kiwi", true), 3);
    EXPECT_EQ(Items(*unsorted), (std::vector<std::string>{"apple", "fig", "kiwi", "lime", "pear"}));

    // A null handle and an empty collection both report -1 rather than raising.
    ColRef<std::string> none;
    EXPECT_EQ(C().SeekItemInCol(none, "x", true), -1);
    auto empty = rt::NewCollection<std::string>();
    EXPECT_EQ(C().SeekItemInCol(empty, "x", false), -1);
}

TEST(Col, EmptyEraseAndKeyTests)
{
    ColRef<std::string> none;
    // Emptying a null handle gives it a new, empty collection, whereas EraseCollection further
    // down sets the handle back to null.
    C().EmptyCollection(none);
    ASSERT_TRUE(none);
    EXPECT_EQ(none->Count(), 0);
    auto full = Texts({{"x", "K"}, {"y", ""}});
    C().EmptyCollection(full);
    EXPECT_EQ(full->Count(), 0);
    EXPECT_FALSE(full->HasKey("K"));
    C().EraseCollection(full);
    EXPECT_FALSE(full);

    auto strings = Texts({{"x", "K"}});
    // Key lookup ignores case, so "k" finds the key "K". A null handle reports false.
    EXPECT_TRUE(C().KeyUsedS(strings, "k"));
    EXPECT_FALSE(C().KeyUsedS(strings, "z"));
    EXPECT_FALSE(C().KeyUsedS(ColRef<std::string>(), "K"));
    EXPECT_FALSE(C().KeyUsedO(strings, "K")); // a text is no object

    // KeyUsedS counts a key only when its Variant reads as text: 3 does, a Null Variant does not,
    // even though the key "null" exists.
    Collection<rt::Variant> values;
    values.Add(rt::Variant(3), "n");
    values.Add(rt::Variant::Null(), "null");
    EXPECT_TRUE(C().KeyUsedS(values, "N"));
    EXPECT_FALSE(C().KeyUsedS(values, "null")); // does not read as text

    // KeyUsedO is the object counterpart: it finds "obj" from "OBJ", and KeyUsedS rejects the same
    // object item.
    Collection<std::shared_ptr<int>> objects;
    objects.Add(std::make_shared<int>(1), "obj");
    EXPECT_TRUE(C().KeyUsedO(objects, "OBJ"));
    EXPECT_FALSE(C().KeyUsedO(objects, "other"));
    EXPECT_FALSE(C().KeyUsedS(objects, "obj"));
}

TEST(Col, CopiesBetweenArraysAndCollections)
{
    ColRef<std::string> col;
    // Element 0 is skipped and each item is keyed by its own text, ignoring case. "A" therefore
    // collides with "a" and is dropped with error 457 logged, yet the call still returns true with
    // "a" and "b".
    EXPECT_TRUE(C().CopyStringArray1BasedToCollection({"unused", "a", "A", "b"}, col));
    ASSERT_TRUE(col);
    EXPECT_EQ(Items(*col), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(col->Item("B"), "b");
    EXPECT_EQ(cSharedLogging::Instance().CurrentAction(),
              "This key is already associated with an element of this collection(457)"
              " in CopyStringArray1BasedToCollection of module cSHAREDCol");

    // An array holding only element 0 has nothing to copy: the result is false, and the collection
    // is left empty, not holding the previous a and b.
    EXPECT_FALSE(C().CopyStringArray1BasedToCollection({"only element 0"}, col));
    EXPECT_EQ(col->Count(), 0);
    EXPECT_FALSE(C().CopyStringArray1BasedToCollection({}, col));

    std::vector<std::string> arr = {"keep"};
    // Copying the empty collection returns false and leaves the target array exactly as it was.
    EXPECT_FALSE(C().CopyCollectionToStringArray(col, arr));
    EXPECT_EQ(arr, std::vector<std::string>{"keep"});

    auto numbers = rt::NewCollection<rt::Variant>();
    numbers->Add(rt::Variant("one"));
    numbers->Add(rt::Variant(2));
    EXPECT_TRUE(C().CopyCollectionToStringArray(numbers, arr));
    // The array comes out 1-based with element 0 empty, and the number 2 becomes the text "2".
    EXPECT_EQ(arr, (std::vector<std::string>{"", "one", "2"}));
}

TEST(Col, OlderFormEmptiesOrReleases)
{
    auto stub = Texts({{"x", ""}});
    auto keep = stub;
    // With true, the shared collection is emptied and then the handle is released, which the
    // second handle, keep, shows through its count of 0.
    OlderEmptyCollection(stub, true);
    EXPECT_FALSE(stub);
    EXPECT_EQ(keep->Count(), 0);

    auto converter = Texts({{"x", ""}});
    // With false, the collection is only emptied and the handle stays set. A null handle passed
    // with false stays null.
    OlderEmptyCollection(converter, false);
    ASSERT_TRUE(converter);
    EXPECT_EQ(converter->Count(), 0);
    ColRef<std::string> none;
    OlderEmptyCollection(none, false);
    EXPECT_FALSE(none);
}
