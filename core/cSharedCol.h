#pragma once
// Operations on keyed collections that the suite repeats: emptying and
// releasing, asking whether a key is in use, sorting plain values, searching a
// sorted collection of texts, copying to and from text arrays.
//
// A collection variable that may hold no collection is an rt::ColRef<T>.
// Text arrays are std::vector<std::string> indexed as the runtime's arrays:
// a 1-based array keeps element 0 unused; an empty vector has no bounds.
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "core/cSharedText.h"
#include "platform/Collection.h"
#include "platform/Guard.h"
#include "platform/RtError.h"
#include "platform/Variant.h"

namespace shared_col_detail {

template <class T> struct IsObject : std::false_type { };
template <class T> struct IsObject<std::shared_ptr<T>> : std::true_type { };
template <class T> struct IsObject<std::unique_ptr<T>> : std::true_type { };
template <class T> struct IsObject<T*> : std::true_type { };

// An item read as text, as the runtime converts a value; objects fail with 13.
template <class T>
std::string AsText(const T& item)
{
    if constexpr (std::is_same_v<T, std::string>) return item;
    else if constexpr (std::is_same_v<T, rt::Variant>) return rt::CStr(item);
    else if constexpr (std::is_same_v<T, bool>) return rt::CStr(rt::Variant(item));
    else if constexpr (std::is_integral_v<T>) return rt::CStr(rt::Variant(static_cast<long>(item)));
    else if constexpr (std::is_floating_point_v<T>) return rt::CStr(rt::Variant(static_cast<double>(item)));
    else rt::Raise(rt::errTypeMismatch);
}

// The runtime's general comparison of two plain values: texts by character
// code, numbers by value. Values that cannot be compared fail with 13.
template <class T>
int CompareItems(const T& a, const T& b)
{
    if constexpr (std::is_same_v<T, std::string>) return rt::CompareText(a, b);
    else if constexpr (std::is_same_v<T, rt::Variant>) return Compare(a, b);
    else if constexpr (std::is_arithmetic_v<T>) return a < b ? -1 : (b < a ? 1 : 0);
    else rt::Raise(rt::errTypeMismatch);
}

// Records "<description>(<number>)" (no blank) in the action trail.
void RecordTight(const rt::RtError& e, const char* procedure);

} // namespace shared_col_detail

class cSharedCol {
public:
    static cSharedCol& Instance();

    // Ascending shaker sort by taking an item out and adding it again; each
    // item moved that way loses its key, the items it passes keep theirs.
    template <class T> void SortSimpleCollection_DeletesKeys(rt::Collection<T>& colUnsorted);
    template <class T> void SortSimpleCollection_DeletesKeys(rt::ColRef<T>& colUnsorted);

    // Empties, then leaves the variable holding no collection.
    template <class T> void EraseCollection(rt::ColRef<T>& aCol);
    // Removes every item; a variable holding no collection gets a new empty one.
    template <class T> void EmptyCollection(rt::ColRef<T>& aCol);
    template <class T> void EmptyCollection(rt::Collection<T>& aCol) { aCol.Clear(); }

    // True when an item is stored under Key and it is an object / reads as
    // text. Any failure (no collection, no such key) answers False.
    template <class T> bool KeyUsedO(const rt::ColRef<T>& TempColOfObjects, const std::string& Key);
    template <class T> bool KeyUsedO(const rt::Collection<T>& TempColOfObjects, const std::string& Key);
    template <class T> bool KeyUsedS(const rt::ColRef<T>& TempColOfStrings, const std::string& Key);
    template <class T> bool KeyUsedS(const rt::Collection<T>& TempColOfStrings, const std::string& Key);

    // Position of FindString in a collection of texts in ascending order, or
    // -1. The first and the last items match leniently (StringsEqual), the
    // others exactly.
    template <class T>
    long SeekItemInCol(rt::ColRef<T>& colItems, std::string FindString, bool SortFirst_DeletesKeys);

    // False for an empty collection (sArr untouched); otherwise sArr becomes
    // the items as texts at indexes 1..count. No collection fails with 91.
    template <class T>
    bool CopyCollectionToStringArray(rt::ColRef<T> sCol, std::vector<std::string>& sArr);

    // Elements 1..upper bound added with themselves as keys; a text repeating
    // an earlier one (in any case) is logged and left out. False when the
    // array's upper bound is 0 or it has none.
    bool CopyStringArray1BasedToCollection(const std::vector<std::string>& sArr,
                                           rt::ColRef<std::string>& sCol);

private:
    cSharedText& Text();
    std::unique_ptr<cSharedText> text_;
};

// The older programs' single operation. The stub reader empties and releases
// (releaseAfter = true, failures logged as "emptycollection"); the folder
// converter only removes the items of an existing collection.
template <class T>
void OlderEmptyCollection(rt::ColRef<T>& aCol, bool releaseAfter)
{
    if (!aCol) return;
    if (releaseAfter) {
        rt::Guard("emptycollection", "mSHAREDCollections", [&] { aCol->Clear(); });
        aCol.reset();
    } else {
        aCol->Clear();
    }
}

// ---- templates ----

template <class T>
void cSharedCol::SortSimpleCollection_DeletesKeys(rt::Collection<T>& col)
{
    using shared_col_detail::CompareItems;
    const char* proc = "SortSimpleCollection";
    const char* module = "cSHAREDCol";
    long lower = 1;
    long upper = col.Count();
    bool sorted = false;
    while (!sorted) {
        sorted = true;
        const long forwardEnd = upper - 1;
        for (long i = lower; i <= forwardEnd; ++i) {
            bool outOfOrder = true; // a comparison that fails counts as out of order
            rt::Guard(proc, module, [&] { outOfOrder = CompareItems(col.Item(i), col.Item(i + 1)) > 0; });
            if (!outOfOrder) continue;
            sorted = false;
            rt::Guard(proc, module, [&] {
                T item = col.Item(i);
                col.Remove(i);
                col.AddAfter(std::move(item), std::nullopt, i);
            });
        }
        ++lower;
        for (long i = upper; i >= lower; --i) {
            bool outOfOrder = true;
            rt::Guard(proc, module, [&] { outOfOrder = CompareItems(col.Item(i), col.Item(i - 1)) < 0; });
            if (!outOfOrder) continue;
            sorted = false;
            rt::Guard(proc, module, [&] {
                T item = col.Item(i);
                col.Remove(i);
                col.AddBefore(std::move(item), std::nullopt, i - 1);
            });
        }
        --upper;
    }
}

template <class T>
void cSharedCol::SortSimpleCollection_DeletesKeys(rt::ColRef<T>& colUnsorted)
{
    if (!colUnsorted) {
        rt::RecordFailure(rt::RtError(rt::errObjectNotSet), "SortSimpleCollection", "cSHAREDCol");
        return;
    }
    SortSimpleCollection_DeletesKeys(*colUnsorted);
}

template <class T>
void cSharedCol::EraseCollection(rt::ColRef<T>& aCol)
{
    EmptyCollection(aCol);
    aCol.reset();
}

template <class T>
void cSharedCol::EmptyCollection(rt::ColRef<T>& aCol)
{
    if (!aCol) aCol = rt::NewCollection<T>();
    else aCol->Clear();
}

template <class T>
bool cSharedCol::KeyUsedO(const rt::Collection<T>& col, const std::string& Key)
{
    return shared_col_detail::IsObject<T>::value && col.HasKey(Key);
}

template <class T>
bool cSharedCol::KeyUsedO(const rt::ColRef<T>& col, const std::string& Key)
{
    return col && KeyUsedO(*col, Key);
}

template <class T>
bool cSharedCol::KeyUsedS(const rt::Collection<T>& col, const std::string& Key)
{
    if (!col.HasKey(Key)) return false;
    if constexpr (std::is_same_v<T, std::string> || std::is_arithmetic_v<T>) return true;
    try {
        shared_col_detail::AsText(col.Item(Key));
        return true;
    } catch (...) {
        return false;
    }
}

template <class T>
bool cSharedCol::KeyUsedS(const rt::ColRef<T>& col, const std::string& Key)
{
    return col && KeyUsedS(*col, Key);
}

template <class T>
long cSharedCol::SeekItemInCol(rt::ColRef<T>& colItems, std::string FindString, bool SortFirst_DeletesKeys)
{
    using shared_col_detail::AsText;
    const char* proc = "SeekItemInCol";
    const char* module = "cSHAREDCol";
    if (!colItems) return -1;
    rt::Collection<T>& col = *colItems;
    if (SortFirst_DeletesKeys) SortSimpleCollection_DeletesKeys(col);
    long low = 1;
    long high = col.Count();
    if (high == 0) return -1;

    // A test that fails counts as passed, as everywhere under the guard.
    bool match = true;
    rt::Guard(proc, module, [&] { match = Text().StringsEqual(AsText(col.Item(1L)), FindString); });
    if (match) return 1;
    match = true;
    rt::Guard(proc, module, [&] { match = Text().StringsEqual(AsText(col.Item(high)), FindString); });
    if (match) return high;

    while (high >= low) {
        const long mid = (low + high) / 2;
        int order = 0; // equal unless reading the item works
        rt::Guard(proc, module, [&] { order = rt::CompareText(AsText(col.Item(mid)), FindString); });
        if (order == 0) return mid;
        if (order > 0) high = mid - 1;
        else low = mid + 1;
    }
    return -1;
}

template <class T>
bool cSharedCol::CopyCollectionToStringArray(rt::ColRef<T> sCol, std::vector<std::string>& sArr)
{
    if (!sCol) rt::Raise(rt::errObjectNotSet);
    if (sCol->Count() == 0) return false;
    sArr.assign(static_cast<size_t>(sCol->Count()) + 1, std::string());
    long n = 0;
    for (const T& item : *sCol) sArr[static_cast<size_t>(++n)] = shared_col_detail::AsText(item);
    return true;
}
